/*
 * Runs the make-up page: tools that colour regions or paint on the face view, the outlining of
 * regions, and the kit window with its steps and looks. The work ends in calls on the Makeup1
 * view, while MakeupTag, BrushActive and the pressed button are kept in step with the view's tool.
 * Colours, complexion and kit steps also go into a recipe for the face now loaded, where
 * m_actionOpen decides whether a change may replace the last action. Outline mode has to be left
 * before another tool or the kit works on the face, and regions and kits need the landmarks to be
 * ready.
 */
#include "MakeupPage.h"

#include "Cursors.h"
#include "RandomSource.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "CursorTable.h"
#include "DialogService.h"
#include "FaceLandmarks.h"
#include "FaceRegions.h"
#include "HelpService.h"
#include "HsvColorBox.h"
#include "Icons.h"
#include "MakeupKit.h"
#include "MakeupKitPanel.h"
#include "PictureControl.h"
#include "TMakeup.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

// The geometry is in fixed pixels within the page. Only checkable buttons are wired here, to
// makeupButtonClicked; the plain ones get their own connections in the constructor. The tag kept
// as a property is what bEyesClick later reads to know the tool.
QToolButton* MakeupPage::makeupButton(const QString& icon, const QString& hint, int tag,
                                      QRect geometry, bool checkable)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    // The hint names it; what a tool tip adds to it (a reason, how to use it) describes it.
    button->setAccessibleName(hint.trimmed());
    button->setGeometry(geometry);
    button->setCheckable(checkable);
    button->setProperty("tag", tag);
    if (checkable)
        connect(button, &QToolButton::clicked, this,
                [this, button] { makeupButtonClicked(button); });
    return button;
}

MakeupPage::MakeupPage(AppContext& context, TMakeup* faceView, MakeupPageHost& host,
                       QWidget* parent)
    : QWidget(parent), m_context(context), Makeup1(faceView), m_host(host)
{
    setObjectName(QStringLiteral("MakeupPage1"));
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel4->setGeometry(0, 0, 186, 95);
    HSVBoxMakeup = new HsvColorBox(Panel4);
    HSVBoxMakeup->setObjectName(QStringLiteral("HSVBoxMakeup"));
    HSVBoxMakeup->setAccessibleName(tr("Make-up colour"));
    HSVBoxMakeup->setGeometry(2, 2, 182, 91);

    bOutline = makeupButton(QStringLiteral("outline"), tr("Outline make-up regions"), TagOutline,
                            QRect(5, 103, 38, 35), true);
    bOutline->setObjectName(QStringLiteral("bOutline"));
    bOutline->setToolTip(tr("Outline make-up regions") + QLatin1Char('\n') +
                         tr("Click round a region, then click its first point to close it. "
                            "Shift+click (or Alt+click) mirrors a half outline started on the "
                            "middle line."));
    connect(Makeup1, &TMakeup::mirrorRefused, this,
            [this](const QString& reason) { m_context.dialogs->information(this, reason); });
    bEyes = makeupButton(QStringLiteral("eyes"), tr("Eyes colour selection "), TagEyes,
                         QRect(62, 103, 37, 35), true);
    bEyes->setObjectName(QStringLiteral("bEyes"));
    bLipstick = makeupButton(QStringLiteral("lipstick"), tr("Lipstick colour selection"),
                             TagLipstick, QRect(102, 103, 38, 35), true);
    bLipstick->setObjectName(QStringLiteral("bLipstick"));
    bLipsLine = makeupButton(QStringLiteral("lip-line"), tr("Lips line colour selection"),
                             TagLipsLine, QRect(142, 103, 37, 35), true);
    bLipsLine->setObjectName(QStringLiteral("bLipsLine"));

    PanelColor = new QFrame(this);
    PanelColor->setObjectName(QStringLiteral("PanelColor"));
    PanelColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelColor->setGeometry(5, 141, 36, 34);
    PanelColor->setToolTip(tr("Preview selected colour"));
    PanelColor->setAccessibleName(tr("Preview selected colour"));
    PanelColor->setAutoFillBackground(true);

    bPencil = makeupButton(QStringLiteral("pencil"), tr("Pencil"), TagPencil,
                           QRect(61, 140, 38, 36), true);
    bPencil->setObjectName(QStringLiteral("bPencil"));
    bBrushMidle = makeupButton(QStringLiteral("applicator"), tr("Applicator"), TagBrushMidle,
                               QRect(102, 140, 38, 36), true);
    bBrushMidle->setObjectName(QStringLiteral("bBrushMidle"));
    bBrushBig = makeupButton(QStringLiteral("big-brush"), tr("Big brush"), TagBrushBig,
                             QRect(142, 140, 37, 35), true);
    bBrushBig->setObjectName(QStringLiteral("bBrushBig"));

    bUndoMakeup =
        makeupButton(QStringLiteral("undo"), tr("Undo"), TagNone, QRect(62, 178, 37, 36), false);
    bUndoMakeup->setObjectName(QStringLiteral("bUndoMakeup"));
    SpeedButton1 = makeupButton(QStringLiteral("reload"), tr("Reload face"), TagNone,
                                QRect(102, 178, 38, 36), false);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    bHelpMakeup = makeupButton(QStringLiteral("help"), tr("Make-up Help"), TagNone,
                               QRect(142, 178, 39, 36), false);
    bHelpMakeup->setObjectName(QStringLiteral("bHelpMakeup"));
    bFindRegions = makeupButton(QStringLiteral("find-regions"), tr("Find eyes and lips"), TagNone,
                                QRect(5, 178, 38, 36), false);
    bFindRegions->setObjectName(QStringLiteral("bFindRegions"));
    connect(bFindRegions, &QToolButton::pressed, this, &MakeupPage::bFindRegionsPress);
    connect(bFindRegions, &QToolButton::released, this, &MakeupPage::bFindRegionsRelease);
    // The hold ends with the press, however the press is lost.
    bFindRegions->installEventFilter(this);
    // Both slots are connected before load is called, which happens in PageShown and
    // MenuMakeupKitClick, so the loaded signal finds them in place.
    Landmarks = new FaceLandmarks(this);
    connect(Landmarks, &FaceLandmarks::loaded, this, &MakeupPage::UpdateFindRegionsButton);
    connect(Landmarks, &FaceLandmarks::loaded, this, &MakeupPage::UpdateMakeupKit);
    UpdateFindRegionsButton();

    GroupBox1 = new QGroupBox(tr("Change face complexion"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(5, 225, 176, 71);
    GroupBox1->setToolTip(tr("Change face complexion"));
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(6, 26, 163, 38);
    TrackBar1->setRange(-20, 10);
    TrackBar1->setValue(0);
    TrackBar1->setTickInterval(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setPageStep(1);

    m_colourButtons = {bEyes, bLipstick, bLipsLine, bPencil, bBrushMidle, bBrushBig};

    connect(HSVBoxMakeup, &HsvColorBox::colorChanged, this,
            [this](int r, int g, int b) { HSVBoxMakeupChange(QColor(r, g, b)); });
    connect(bUndoMakeup, &QToolButton::clicked, this, &MakeupPage::bUndoMakeupClick);
    // Ctrl+Z does what the Undo button of the window in front does: the kit's, or this page's
    // while it is on view. One shortcut for both: the main window's shortcuts reach into the
    // kit's window, and two of them for one key would cancel each other out.
    auto* undoKey = new QShortcut(QKeySequence::Undo, this);
    undoKey->setContext(Qt::ApplicationShortcut);
    connect(undoKey, &QShortcut::activated, this, [this] {
        // The active window is null when another program is in front, and neither branch runs
        // then. The panel is tested for null first because it is null until the kit is opened, and
        // two nulls would compare equal.
        QWidget* front = QApplication::activeWindow();
        if (MakeupKitPanel1 && front == MakeupKitPanel1) {
            if (MakeupKitPanel1->UndoButton->isEnabled())
                MakeupKitPanel1->UndoButton->click();
        } else if (front == window() && isVisible() && bUndoMakeup->isEnabled()) {
            bUndoMakeup->click();
        }
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &MakeupPage::SpeedButton1Click);
    connect(bHelpMakeup, &QToolButton::clicked, this, &MakeupPage::bHelpMakeupClick);
    connect(TrackBar1, &QSlider::valueChanged, this, &MakeupPage::TrackBar1Change);
}

// Runs after Qt has already switched the button, so isChecked gives the new state. setChecked on
// the other buttons emits no clicked, so raising them does not bring control back here.
void MakeupPage::makeupButtonClicked(QToolButton* button)
{
    // The seven tool buttons are one group in which every button may be up: pressing one
    // raises the others, pressing the pressed one raises it.
    if (button->isChecked()) {
        for (QToolButton* other :
             {bOutline, bEyes, bLipstick, bLipsLine, bPencil, bBrushMidle, bBrushBig})
            if (other != button)
                other->setChecked(false);
    }
    if (button == bOutline)
        bOutlineClick();
    else
        bEyesClick(button);
}

// True means that there was nothing to save or that saving worked; regions already saved, no face
// loaded and a model face file all count as nothing to save. False comes only after the user has
// been shown the error.
bool MakeupPage::SavePendingRegions()
{
    if (Makeup1->RegionsSaved || !Makeup1->Loaded || IsModelFaceFile(Makeup1->FileName))
        return true;
    QString error;
    if (Makeup1->SaveRegions(&error))
        return true;
    m_context.dialogs->error(this, error);
    return false;
}

// face is the cursor over the picture and box the one over the colour box. The region colours
// change only the second, since they are applied by picking a colour, while pencil and brushes
// change both. A tag without a case, such as TagNone, sets both back to the default.
void MakeupPage::SetMakeupCursors(int tag)
{
    using namespace Cursors;
    Number face = crDefault;
    Number box = crDefault;
    switch (tag) {
    case TagOutline:
        face = crOutline;
        break;
    case TagEyes:
        box = crEyes;
        break;
    case TagLipstick:
        box = crLipStick;
        break;
    case TagLipsLine:
        box = crLipLine;
        break;
    case TagPencil:
        face = box = crPencil;
        break;
    case TagBrushMidle:
        face = box = crBrushMid;
        break;
    case TagBrushBig:
        face = box = crBrushBig;
        break;
    default:
        break;
    }
    const CursorTable empty;
    const CursorTable& cursors = m_context.cursors ? *m_context.cursors : empty;
    Makeup1->viewport()->setCursor(cursors.cursor(face));
    HSVBoxMakeup->setCursor(cursors.cursor(box));
}

// An outline button that is down gives null as well, so picking a colour in outline mode counts as
// having no tool.
QToolButton* MakeupPage::PressedMakeupButton() const
{
    for (QToolButton* button : {bBrushBig, bBrushMidle, bPencil, bLipsLine, bLipstick, bEyes})
        if (button->isChecked())
            return button;
    return nullptr;
}

void MakeupPage::bEyesClick(QToolButton* button)
{
    // Goes first because it may reset MakeupTag and the tool, which the lines below then set for
    // the new button.
    LeaveOutlineMode();
    const TColor colour = FromQColor(HSVBoxMakeup->color());
    Makeup1->SetMakeupColor(colour);
    MakeupTag = button->property("tag").toInt();
    SetMakeupCursors(MakeupTag);
    // The range tests need the tags from TagEyes to TagLipsLine, and from TagPencil to
    // TagBrushBig, to be numbered in unbroken runs. BrushActive decides in HSVBoxMakeupChange
    // whether a colour is applied at once or only loaded for painting.
    if (MakeupTag >= TagEyes && MakeupTag <= TagLipsLine) {
        BrushActive = false;
        Makeup1->SetTool(mtColourRegions);
    } else if (MakeupTag >= TagPencil && MakeupTag <= TagBrushBig) {
        BrushActive = true;
        Makeup1->SetMakeupColor(colour);
    }
    if (MakeupTag == TagPencil) {
        Makeup1->SetTool(mtPencil);
    } else if (MakeupTag == TagBrushMidle) {
        Makeup1->SetTool(mtAirbrush);
        Makeup1->SetBrushSize(8);
        Makeup1->SetBrushIntensity(1);
    } else if (MakeupTag == TagBrushBig) {
        Makeup1->SetTool(mtAirbrush);
        Makeup1->SetBrushSize(15);
        Makeup1->SetBrushIntensity(1);
    }
    // Taken before a colour goes on, so undo leads back to the face as it was when the tool was
    // chosen.
    Makeup1->saveUndo();
    // A new action begins: the colour picked next is its colour.
    m_actionOpen = false;
}

void MakeupPage::setPanelColor(const QColor& colour)
{
    QPalette palette = PanelColor->palette();
    palette.setColor(QPalette::Window, colour);
    PanelColor->setPalette(palette);
}

QColor MakeupPage::panelColor() const
{
    return PanelColor->palette().color(QPalette::Window);
}

// The first colour after a tool button adds an action to the recipe, and later ones replace it:
// lipstick tried in three reds leaves one Lipstick step with the last red.
void MakeupPage::HSVBoxMakeupChange(const QColor& colour)
{
    if (!PressedMakeupButton()) {
        m_context.dialogs->information(
            this, tr("To select a clolor you have to click one of the make-up buttons"));
        return;
    }
    setPanelColor(colour);
    const TColor value = FromQColor(colour);
    {
        RecipeStep step;
        step.Colour = colour;
        switch (MakeupTag) {
        case TagEyes:
            step.Name = tr("Eye colour");
            break;
        case TagLipstick:
            step.Name = tr("Lipstick");
            break;
        case TagLipsLine:
            step.Name = tr("Lip line");
            break;
        case TagPencil:
            step.Name = tr("Pencil");
            break;
        case TagBrushMidle:
            step.Name = tr("Medium brush");
            break;
        case TagBrushBig:
            step.Name = tr("Big brush");
            break;
        default:
            break;
        }
        if (!step.Name.isEmpty())
            recordChange(step);
    }
    if (!BrushActive) {
        switch (MakeupTag) {
        case TagEyes:
            Makeup1->ApplyMakeup(mkEyes, value);
            break;
        case TagLipstick:
            Makeup1->ApplyMakeup(mkLipstick, value);
            break;
        case TagLipsLine:
            Makeup1->ApplyMakeup(mkLipLine, value);
            break;
        default:
            break;
        }
    } else {
        Makeup1->SetMakeupColor(value);
    }
}

void MakeupPage::bOutlineClick()
{
    if (bOutline->isChecked()) {
        m_host.HideHairForMakeup();
        MakeupTag = TagOutline;
        m_host.LoadCurrentFace();
        Makeup1->SetZoomFactor(3);
        Makeup1->setOffsetX(150);
        Makeup1->setOffsetY(250);
        Makeup1->SetTool(mtOutline);
    } else {
        // Set by hand here, because the button is already up and LeaveOutlineMode resets the tag
        // only when it finds it down.
        MakeupTag = TagNone;
        LeaveOutlineMode();
    }
    SetMakeupCursors(MakeupTag);
}

// The common way out for the tool buttons, the kit and the page being hidden, and it may be called
// in any mode: outside outline mode it only saves pending regions and sets the zoom to 1. A failed
// save has been reported by then and does not stop the mode from ending.
void MakeupPage::LeaveOutlineMode()
{
    SavePendingRegions();
    if (bOutline->isChecked()) {
        // This emits no clicked, so bOutlineClick does not run a second time.
        bOutline->setChecked(false);
        MakeupTag = TagNone;
    }
    // Outlines are drawn in outline mode only: an unfinished one is dropped, and the view no
    // longer takes clicks as outline points.
    if (Makeup1->Tool == mtOutline) {
        Makeup1->AbandonOutline();
        Makeup1->SetTool(mtColourRegions);
    }
    Makeup1->SetZoomFactor(1);
}

void MakeupPage::UpdateFindRegionsButton()
{
    const QString hint = tr("Find eyes and lips");
    // Disabling the button while it is held sends an EnabledChange, which eventFilter uses to end
    // the hold.
    bFindRegions->setEnabled(Landmarks->ready());
    bFindRegions->setToolTip(Landmarks->ready() ? hint
                                                : hint + QLatin1Char('\n') + Landmarks->reason());
}

void MakeupPage::bFindRegionsPress()
{
    m_findRegionsHeld = true;
    m_noFaceFound = false;
    if (ProposeRegions())
        Makeup1->ShowRegionFrames();
    else
        m_noFaceFound = Landmarks->ready() && Makeup1->Loaded;
}

void MakeupPage::bFindRegionsRelease()
{
    if (!m_findRegionsHeld)
        return;
    // Cleared before the message box opens: the box takes the focus, and the FocusOut would
    // otherwise look to eventFilter like a hold still going on. It also makes a second release do
    // nothing.
    m_findRegionsHeld = false;
    Makeup1->HideRegionFrames();
    // Reported once the button is up: a message box under a held mouse button would keep it down.
    if (m_noFaceFound) {
        m_noFaceFound = false;
        m_context.dialogs->information(this, tr("No face was found in the picture."));
    }
}

// Fills regions 1, 2 and 3 with the left eye, the right eye and the lips. The free function of the
// same name turns landmarks into regions; its leading :: keeps the call from finding this method.
// False means that the old regions and a half-drawn outline were left alone, since they are
// touched only after a face has been found.
bool MakeupPage::ProposeRegions()
{
    if (!Landmarks->ready() || !Makeup1->Loaded)
        return false;
    const QImage picture = Makeup1->picture();
    std::optional<FaceDetection> found;
    ProposedRegions regions;
    {
        BusyCursor busy;
        found = Landmarks->detect(picture);
        // The irises and the lips less the mouth opening, found in the picture.
        if (found)
            regions = ::ProposeRegions(picture, found->Points);
    }
    if (!found)
        return false;
    // An outline half drawn gives way to the proposal.
    if (Makeup1->OutlineState == osCapturing)
        Makeup1->AbandonOutline();
    Makeup1->CommitRegion(1, regions.LeftEye.toPolygon());
    Makeup1->CommitRegion(2, regions.RightEye.toPolygon());
    Makeup1->CommitRegion(3, regions.Lips.toPolygon());
    return true;
}

void MakeupPage::TrackBar1Change(int position)
{
    if (QToolButton* pressed = PressedMakeupButton()) {
        pressed->setChecked(false);
        SetMakeupCursors(0);
    }
    Makeup1->ChangeComplexion(position);
    RecipeStep step;
    step.Name = tr("Complexion");
    step.Detail = tr("lightness %1").arg(position);
    // Moving the slider on changes the one complexion step.
    const bool complexionOpen = !m_recipe.isEmpty() && m_actionOpen &&
                                m_recipe.last().size() == 1 &&
                                m_recipe.last().first().Name == step.Name;
    // An open action of another kind, such as a lipstick colour just picked, is closed so that
    // recordChange adds a step instead of overwriting it. Moving the slider from -3 to -5 keeps
    // its own action open and leaves only "lightness -5".
    if (!complexionOpen)
        m_actionOpen = false;
    recordChange(step);
}

// Goes through the slider, so from a value other than 0 TrackBar1Change runs and the view follows;
// at 0 already, Qt emits nothing.
void MakeupPage::ResetComplexion()
{
    TrackBar1->setValue(0);
}

// The recipe gives up its last action along with the picture, but once only: m_undone stays set
// until a new action is recorded, so a second undo in a row takes nothing more off the list.
// Closing the action makes the next change start a new entry.
void MakeupPage::bUndoMakeupClick()
{
    Makeup1->restoreUndo();
    if (!m_undone && !m_recipe.isEmpty())
        m_recipe.removeLast();
    m_undone = true;
    m_actionOpen = false;
}

// One entry holds all the steps of one action, so undo removes a whole look at once. The cache key
// of the loaded picture tells which face the recipe belongs to; when it differs, the previous
// face's steps are dropped before the new ones go in.
void MakeupPage::recordAction(const QList<RecipeStep>& steps)
{
    const qint64 face = Makeup1->loadedPicture().cacheKey();
    if (face != m_recipeFace) {
        m_recipe.clear();
        m_recipeFace = face;
    }
    m_recipe.append(steps);
    m_actionOpen = true;
    m_undone = false;
}

// Replaces the last step only while its action is open, consists of one step and belongs to the
// face now loaded. Otherwise the change becomes an action of its own.
void MakeupPage::recordChange(const RecipeStep& step)
{
    if (m_actionOpen && !m_recipe.isEmpty() && m_recipe.last().size() == 1 &&
        m_recipeFace == Makeup1->loadedPicture().cacheKey()) {
        m_recipe.last().first() = step;
        return;
    }
    recordAction({step});
}

// The detail is put together from the look's name, if there is one, and what only that step has.
// An eyeliner 2 wide with a wing gives "2 px, wing", and within a look the look's name comes
// before it.
RecipeStep MakeupPage::kitRecipeStep(const KitStepSettings& settings, const QString& look) const
{
    RecipeStep step;
    step.Name = MakeupKitPanel::stepName(settings.Step);
    step.Colour = ToQColor(settings.Colour);
    step.Intensity = settings.Intensity;
    QStringList detail;
    if (!look.isEmpty())
        detail << look;
    if (settings.Step == KitStep::Lipstick) {
        const char* finishes[] = {"matte", "satin", "gloss"};
        detail << tr(finishes[std::clamp(int(settings.Finish), 0, 2)]);
    }
    if (settings.Step == KitStep::Eyeliner)
        detail << tr("%1 px%2")
                      .arg(settings.LinerWidth)
                      .arg(settings.LinerWing ? tr(", wing") : QString());
    step.Detail = detail.join(QStringLiteral(", "));
    return step;
}

// The list is cleared only when the next action is recorded, so after a new face is loaded it can
// still hold the old one's steps; the key test hides them.
QList<RecipeStep> MakeupPage::RecipeSteps() const
{
    if (m_recipeFace != Makeup1->loadedPicture().cacheKey())
        return {};
    QList<RecipeStep> steps;
    for (const QList<RecipeStep>& action : m_recipe)
        steps << action;
    return steps;
}

void MakeupPage::SpeedButton1Click()
{
    m_host.LoadCurrentFace();
}

void MakeupPage::MenuMakeupKitClick()
{
    m_host.EndHeldStates();
    const bool first = !MakeupKitPanel1;
    if (first) {
        MakeupKitPanel1 = new MakeupKitPanel(window());
        connect(MakeupKitPanel1, &MakeupKitPanel::stepStarted, this, &MakeupPage::KitStepStarted);
        connect(MakeupKitPanel1, &MakeupKitPanel::stepChanged, this, &MakeupPage::KitStepChanged);
        connect(MakeupKitPanel1, &MakeupKitPanel::lookChosen, this, &MakeupPage::KitLookChosen);
        connect(MakeupKitPanel1, &MakeupKitPanel::surpriseChosen, this,
                &MakeupPage::KitSurpriseChosen);
        connect(MakeupKitPanel1, &MakeupKitPanel::undoClicked, this, &MakeupPage::bUndoMakeupClick);
        connect(MakeupKitPanel1, &MakeupKitPanel::sideBySideClicked, this,
                [this] { m_host.MenuSideBySideClick(); });
        connect(MakeupKitPanel1, &MakeupKitPanel::helpRequested, this,
                [this] { m_context.help->showContext(kMakeupKitHelpContext); });
    }
    // The model loads in the background; the kit comes on when it is there.
    Landmarks->load();
    // Shown before it is placed, because the size of the frame is known only once the window is
    // up. Placing it the first time only leaves it where the user has moved it since.
    MakeupKitPanel1->show();
    if (first)
        placeMakeupKit();
    MakeupKitPanel1->raise();
    MakeupKitPanel1->activateWindow();
    // Has to follow show, as a hidden kit is passed over.
    UpdateMakeupKit();
}

// With the main window from 200 to 1000 across, a kit 300 wide and a screen from 0 to 1279, the
// right side would need 1008 + 300 = 1308, past the limit of 1280. The left side gives 200 - 8 -
// 300 = -108, which the clamp moves to 0, so the kit may then overlap the main window.
void MakeupPage::placeMakeupKit()
{
    // Beside the main window, on its right where the screen has room, else on its left.
    MakeupKitPanel1->adjustSize();
    const QRect main = window()->frameGeometry();
    const QSize size = MakeupKitPanel1->frameGeometry().size();
    const QRect screen = window()->screen() ? window()->screen()->availableGeometry() : QRect();
    QPoint at(main.right() + 8, main.top());
    if (!screen.isEmpty()) {
        if (at.x() + size.width() > screen.right() + 1)
            at.setX(main.left() - 8 - size.width());
        // std::clamp needs an upper bound that is not below the lower one. The max sees to that
        // when the kit is wider than the screen, and the left edge then stays in view.
        at.setX(std::clamp(at.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    MakeupKitPanel1->move(at);
}

// A kit is good for one face only, so it is handed out just while the loaded picture equals the
// one it was made from. The pointer belongs to m_kit and may end with the next UpdateMakeupKit, so
// callers fetch it anew after that call.
const MakeupKit* MakeupPage::CurrentKit() const
{
    if (!m_kit || !Makeup1->Loaded || m_kitFace != Makeup1->loadedPicture())
        return nullptr;
    return m_kit.get();
}

void MakeupPage::UpdateMakeupKit()
{
    if (!MakeupKitPanel1 || MakeupKitPanel1->isHidden())
        return;
    QString reason;
    if (!Makeup1->Loaded) {
        reason = tr("There is no face to make up.");
    } else if (!Landmarks->ready()) {
        reason = Landmarks->reason();
    } else if (m_kitFace.isNull() || m_kitFace != Makeup1->loadedPicture()) {
        // The landmarks are found once for each face, on the face as loaded, and kept here
        // only: face files stay as they are.
        BusyCursor busy;
        const QImage face = Makeup1->loadedPicture();
        const std::optional<FaceDetection> found = Landmarks->detect(face);
        // Remembered even when no face was found: m_kit is then null, and the same picture is not
        // searched again on each call.
        m_kitFace = face;
        m_kit.reset(found ? new MakeupKit(found->Points, face.size()) : nullptr);
        // Every step's area is made now, with the landmarks, rather than at its first click.
        if (m_kit)
            m_kit->prepare(face.convertToFormat(QImage::Format_RGB32));
    }
    if (reason.isEmpty() && !CurrentKit())
        reason = tr("No face was found in the picture.");
    MakeupKitPanel1->setAvailable(reason.isEmpty(), reason);
}

// Has effects beyond its answer: true may come after outline mode has been left, so it is asked
// only when the kit is about to paint.
bool MakeupPage::KitMayPaint()
{
    if (!bOutline->isChecked() && Makeup1->Tool != mtOutline)
        return true;
    // The outline view is the face tripled for outlining, not the face being made up: the kit
    // works on the whole face. Outline mode is left for it, as another tab or tool leaves it,
    // unless an outline is half drawn: that is the user's work, and it stays for them to finish.
    if (Makeup1->OutlineState == osCapturing && Makeup1->Outline.Count > 0) {
        m_context.dialogs->information(
            this, tr("Finish the outline first, or cancel it with a right click: the make-up kit "
                     "works on the whole face, not in the outline view."));
        return false;
    }
    LeaveOutlineMode();
    SetMakeupCursors(MakeupTag);
    return true;
}

void MakeupPage::KitStepStarted(const KitStepSettings& settings)
{
    UpdateMakeupKit();
    if (!KitMayPaint())
        return;
    if (const MakeupKit* kit = CurrentKit()) {
        // Opens a new coat. KitStepChanged calls ApplyKitStep without this, so later edits belong
        // to the coat begun here; recordAction and recordChange divide the recipe in the same way.
        Makeup1->BeginKitStep();
        Makeup1->ApplyKitStep(*kit, settings);
        recordAction({kitRecipeStep(settings)});
    }
}

// Runs for each movement of a control and does not call UpdateMakeupKit: if the face has changed
// since, CurrentKit gives null and nothing is painted.
void MakeupPage::KitStepChanged(const KitStepSettings& settings)
{
    if (!KitMayPaint())
        return;
    if (const MakeupKit* kit = CurrentKit()) {
        Makeup1->ApplyKitStep(*kit, settings);
        recordChange(kitRecipeStep(settings));
    }
}

void MakeupPage::KitLookChosen(int index)
{
    UpdateMakeupKit();
    const QList<KitLook>& looks = KitLooks();
    // KitMayPaint comes last in the test so that an index out of range does not end outline mode.
    if (index < 0 || index >= looks.size() || !KitMayPaint())
        return;
    if (const MakeupKit* kit = CurrentKit()) {
        Makeup1->ApplyKitLook(*kit, looks[index]);
        QList<RecipeStep> steps;
        for (const KitStepSettings& step : looks[index].Steps)
            steps << kitRecipeStep(step, looks[index].Name);
        recordAction(steps);
        // A look with a single step would otherwise pass recordChange's test, and the next step
        // change would overwrite it.
        m_actionOpen = false;
    }
}

void MakeupPage::KitSurpriseChosen()
{
    UpdateMakeupKit();
    if (!KitMayPaint())
        return;
    const MakeupKit* kit = CurrentKit();
    if (!kit || !m_context.random)
        return;
    // Shades for the skin as loaded, before any make-up.
    const SkinTone skin =
        kit->skinTone(Makeup1->loadedPicture().convertToFormat(QImage::Format_RGB32));
    RandomSource* random = m_context.random;
    const KitLook look = SurpriseLook(skin, [random](int n) { return random->next(n); });
    Makeup1->ApplyKitLook(*kit, look);
    QList<RecipeStep> steps;
    for (const KitStepSettings& step : look.Steps)
        steps << kitRecipeStep(step, tr("Surprise me"));
    recordAction(steps);
    m_actionOpen = false;
}

void MakeupPage::bHelpMakeupClick()
{
    m_context.help->showTopic(QStringLiteral("SHM_contents0011"));
}

MakeupPage::~MakeupPage() = default;

void MakeupPage::PageShown()
{
    Landmarks->load();
    UpdateFindRegionsButton();
    // MakeupTag outlasts the page being hidden, except for outlining, so the cursors of the tool
    // in use come back here after PageHidden has put the arrow over the picture.
    SetMakeupCursors(MakeupTag);
}

void MakeupPage::PageHidden()
{
    LeaveOutlineMode();
    Makeup1->viewport()->setCursor(Qt::ArrowCursor);
}

void MakeupPage::StartOutlining()
{
    // setChecked emits no clicked, so the handler is called by hand; it raises the other buttons
    // and, through bOutlineClick, loads the face that ProposeRegions then searches.
    bOutline->setChecked(true);
    makeupButtonClicked(bOutline);
    // With the landmarks at hand the regions are proposed at once, framed in yellow while the
    // message is up; any can be drawn again.
    if (ProposeRegions())
        Makeup1->ShowRegionFrames();
    m_context.dialogs->information(this, tr("Outline the make-up regions!"));
    Makeup1->HideRegionFrames();
}

// setDown(false) emits no released, so the release is run here. If a release still follows, the
// cleared flag makes bFindRegionsRelease return at once.
void MakeupPage::EndFindRegionsHold()
{
    if (m_findRegionsHeld) {
        bFindRegions->setDown(false);
        bFindRegionsRelease();
    }
}

// Watches for the ways a hold can end without a release: focus or mouse grab lost, button hidden
// or disabled. The flag keeps these events without effect outside a hold. The event itself is
// passed on, so the button still handles it.
bool MakeupPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bFindRegions && m_findRegionsHeld &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::UngrabMouse ||
         event->type() == QEvent::Hide || event->type() == QEvent::EnabledChange))
        m_host.EndHeldStates();
    return QWidget::eventFilter(watched, event);
}
