/*
 * Turns a photograph into a saved face file in two tabs: the first fits the picture under a
 * face-shape outline, the second mends the carved face with erasers and a restore brush and writes
 * it out. FormattingTab does the opening, halving, rotating and reloading, and the methods here
 * tie it to the buttons, keys and shape menu. Carved decides whether the user may move to the
 * second tab. One event filter over the window and its controls routes the keys, notes where the
 * user pointed in the photograph and drives the restore brush. Each showing resets tab, eraser and
 * Carved, and closing goes through done().
 */
#include "TFormFaceExpert.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "CursorTable.h"
#include "Cursors.h"
#include "DialogService.h"
#include "ExpertIcons.h"
#include "ExpertOpening.h"
#include "ExpertPictures.h"
#include "FaceFile.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FilePlaces.h"
#include "FormattingArea.h"
#include "FormattingTab.h"
#include "HelpService.h"
#include "ImageIO.h"
#include "InstallLayout.h"
#include "KeepPhoto.h"
#include "ModalResult.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "PixelOps.h"
#include "TFormRotate.h"
#include "TFrameBox.h"
#include "TMakeup.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The eraser: the airbrush painting in almost-white, so that the make-up view's rule "a result
// of pure white keeps the old pixel" never stops it.
constexpr TColor kEraserColor = MakeColorValue(254, 255, 255);
// The size each showing starts with, the same as bBrush2 sets.
constexpr int kEraserSize = 10;
// Shared by the three eraser sizes: their buttons change the tool, cursor and size and leave the
// intensity alone.
constexpr int kEraserIntensity = 50;

// The hint doubles as the accessible name, trimmed because some hints end in a space. The button
// takes no focus, so clicking it leaves the keyboard with Edit1 and the frame can still be moved
// by keys. The bar owns the button.
QToolButton* addToolButton(QToolBar* bar, const QString& hint, const QIcon& icon)
{
    auto* button = new QToolButton(bar);
    button->setToolTip(hint);
    button->setAccessibleName(hint.trimmed());
    button->setIcon(icon);
    button->setIconSize(QSize(38, 36));
    button->setFixedSize(45, 42);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

// "Keep the photo": a small landscape in a frame, the face kept with what lies round it.
QIcon keepPhotoIcon()
{
    QPixmap pixmap(38, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    painter.setBrush(QColor(150, 196, 230));
    painter.drawRect(QRectF(4.5, 5.5, 29, 25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 110, 170));
    painter.drawRect(QRectF(5.5, 24, 27, 5.5));
    // Head and neck come last, so they lie over the background and the strip drawn before them.
    painter.setBrush(QColor(232, 190, 160));
    painter.drawEllipse(QRectF(14, 9, 10, 13));
    painter.drawRect(QRectF(17, 20, 4, 5));
    return QIcon(pixmap);
}

// The restore brush: a brush laying the photograph's colours back.
QIcon restoreIcon()
{
    QPixmap pixmap(38, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QLinearGradient stroke(4, 30, 22, 14);
    stroke.setColorAt(0, QColor(232, 190, 160));
    stroke.setColorAt(1, QColor(120, 150, 200));
    painter.setBrush(stroke);
    painter.drawEllipse(QRectF(3, 20, 22, 12));
    painter.setPen(QPen(QColor(120, 80, 40), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 20), QPointF(33, 5));
    // The short dark piece meets the handle at (20, 20) and ends inside the coloured stroke, so it
    // must be drawn after both.
    painter.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 25), QPointF(20, 20));
    return QIcon(pixmap);
}

// The fixed height of 46 holds the 42 high buttons. The finishing tab places its bar by hand, so
// the bar must not be movable.
QToolBar* makeToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(38, 36));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(46);
    return bar;
}

} // namespace

// With CustomizeWindowHint the window gets just the title bar parts named here, so it has a close
// box but no minimise or maximise button.
TFormFaceExpert::TFormFaceExpert(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_context(context)
{
    setObjectName(QStringLiteral("FormFaceExpert"));
    setWindowTitle(tr("Face expert"));
    // Wide enough for every button of the formatting tab's tool bar.
    setFixedSize(566, 500);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);
    Hint = new QLabel(this);
    Hint->setObjectName(QStringLiteral("Hint"));
    Hint->setWordWrap(true);
    Hint->setMinimumHeight(30);
    layout->addWidget(Hint);

    // Both tabs are built before the event filter is installed below, since that reaches only the
    // controls that exist by then.
    buildFormatTab();
    buildMakeupTab();
    // The pages are made without a parent; adding them hands them to PageControl1, which then owns
    // them.
    PageControl1->addTab(TabSheetFormat, tr("Face formating"));
    PageControl1->addTab(TabSheetMakeup, QString());
    // The tab shows no caption; a reader still names it.
    PageControl1->tabBar()->setAccessibleTabName(1, tr("Face finishing"));
    // Connected after the tabs are added: adding the first one already changes the current index,
    // and tabChanged should see only later changes.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormFaceExpert::tabChanged);

    // Creation: install directory, first shape, eraser cursors, no photograph yet.
    InstallDir =
        m_context.installDir.isEmpty() ? InstallLayout::programInstallDir() : m_context.installDir;
    // Shape numbers count from 1. This one agrees with the checked Oval1 and the button icon set
    // while building the tab; the template itself is loaded in FormShow.
    ShapeIndex = 1;
    if (m_context.cursors)
        RegisterEraserCursors(*m_context.cursors);
    PhotoFileName.clear();

    // The window sees every key before the focused control does.
    installEventFilter(this);
    // The search goes through all levels, so it includes FrameBoxFormat and the viewport of
    // Makeup1, which eventFilter tests for by address. A control created after this point needs
    // the filter installed by hand.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(this);
}

// Defined here, where FormattingTab.h is included, so that m_formatting is destroyed with its type
// complete.
TFormFaceExpert::~TFormFaceExpert() = default;

// The order counts: Panel3 must exist before its inner controls are copied into the fields here
// and before FormattingTab is made from it and Edit1, and the PhotoOpening must exist before it is
// handed to FormattingTab.
void TFormFaceExpert::buildFormatTab()
{
    TabSheetFormat = new QWidget;
    TabSheetFormat->setObjectName(QStringLiteral("TabSheetFormat"));
    auto* layout = new QVBoxLayout(TabSheetFormat);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Edit1 lies behind the tool bar: it only takes the keyboard for the frame box.
    Edit1 = new QLineEdit(TabSheetFormat);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(tr("Keys for the frame"));
    Edit1->setGeometry(0, 0, 20, 20);

    ToolBar1 = makeToolBar(TabSheetFormat);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar hides the keyboard's edit box lying behind it.
    ToolBar1->setAutoFillBackground(true);
    layout->addWidget(ToolBar1);
    bOpen = addToolButton(ToolBar1, tr("Open primary graphic face file"), ExpertIcon("open"));
    bZoomIn =
        addToolButton(ToolBar1, tr("Decrease the face if it is too large"), ExpertIcon("zoom-out"));
    bRotate = addToolButton(ToolBar1, tr("Rotate"), ExpertIcon("rotate"));
    bUndo = addToolButton(ToolBar1, tr("Undo"), ExpertIcon("undo"));
    bShape = addToolButton(ToolBar1, tr("Select proper face shape "), ShapeIcon(1));
    // Wider than the other buttons, to leave room for the menu arrow beside the icon.
    bShape->setFixedSize(58, 42);
    bFitFace =
        addToolButton(ToolBar1, tr("Fit the face automatically"), ExpertIcon("find-regions"));
    bFitFace->setObjectName(QStringLiteral("bFitFace"));
    // Stays off until UpdateFitFaceButton finds landmarks that are ready.
    bFitFace->setEnabled(false);
    tbCarveAuto = addToolButton(ToolBar1, tr("Carve automatically "), ExpertIcon("carve-auto"));
    bKeepPhoto = addToolButton(
        ToolBar1,
        tr("Keep the photo: the background, ears, neck and clothes stay, your own hair goes"),
        keepPhotoIcon());
    bKeepPhoto->setObjectName(QStringLiteral("bKeepPhoto"));
    bCutByHand = addToolButton(ToolBar1, tr("Carve manually"), ExpertIcon("carve-hand"));
    bHelp = addToolButton(ToolBar1, tr("Help"), ExpertIcon("help"));
    bClose = addToolButton(ToolBar1, tr("Close"), ExpertIcon("close"));
    Edit1->lower();

    PopupMenu1 = new QMenu(this);
    ShapeItems = new QActionGroup(this);
    // Exclusive, so checking one shape unchecks the one before it.
    ShapeItems->setExclusive(true);
    // Indexed by shape number less one, so the numbers in ShapeNames must stay within 1 to 5; a
    // sixth shape needs a sixth action here.
    QAction** items[] = {&Oval1, &Wide1, &Long1, &Rectangle1, &Triangle1};
    // The actions join ShapeItems in this order, and Oval1Click finds them by shape number less
    // one. ShapeNames must therefore be listed in number order, starting at 1.
    for (const FaceShape& shape : ShapeNames) {
        QAction* action = PopupMenu1->addAction(tr(shape.caption));
        action->setCheckable(true);
        action->setData(shape.number);
        ShapeItems->addAction(action);
        *items[shape.number - 1] = action;
        const int number = shape.number;
        // The signal is triggered and not toggled: setChecked from code does not send it, so
        // Oval1Click can check an action without calling itself again.
        connect(action, &QAction::triggered, this, [this, number] { Oval1Click(number); });
    }
    Oval1->setChecked(true);
    bShape->setMenu(PopupMenu1);
    // The button has two parts: its face steps to the next shape through bShapeClick, its arrow
    // opens the menu.
    bShape->setPopupMode(QToolButton::MenuButtonPopup);

    Panel3 = new FormattingArea(QPoint(133, 33), TabSheetFormat);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    layout->addWidget(Panel3, 1);
    // Shortcuts to controls that belong to Panel3; they are valid as long as it lives.
    PanePaint = Panel3->PanePaint;
    ImageFace = Panel3->ImageFace;
    ImageShape = Panel3->ImageShape;
    FrameBoxFormat = Panel3->FrameBoxFormat;

    connect(bOpen, &QToolButton::clicked, this, &TFormFaceExpert::bOpenClick);
    // A photograph picked this way goes through OpenPhotograph like one from the Open button, so
    // PhotoFileName, which Undo reloads, follows either way.
    m_photoOpening = new PhotoOpening(m_context, this, bOpen, kRecentFacePhotosValue,
                                      [this](const QString& path) { return OpenPhotograph(path); });
    m_formatting = std::make_unique<FormattingTab>(m_context, this, Panel3, Edit1);
    m_formatting->setPhotoOpening(m_photoOpening);
    connect(bZoomIn, &QToolButton::clicked, this, &TFormFaceExpert::bZoomInClick);
    connect(bRotate, &QToolButton::clicked, this, &TFormFaceExpert::bRotateClick);
    connect(bUndo, &QToolButton::clicked, this, &TFormFaceExpert::bUndoClick);
    connect(bShape, &QToolButton::clicked, this, &TFormFaceExpert::bShapeClick);
    connect(bFitFace, &QToolButton::clicked, this, &TFormFaceExpert::bFitFaceClick);
    connect(tbCarveAuto, &QToolButton::clicked, this, &TFormFaceExpert::tbCarveAutoClick);
    connect(bKeepPhoto, &QToolButton::clicked, this, &TFormFaceExpert::bKeepPhotoClick);
    connect(bCutByHand, &QToolButton::clicked, this, &TFormFaceExpert::bCutByHandClick);
    connect(bHelp, &QToolButton::clicked, this, &TFormFaceExpert::bHelpClick);
    connect(bClose, &QToolButton::clicked, this, &TFormFaceExpert::bCloseClick);
    connect(FrameBoxFormat, &TFrameBox::mouseDown, this, &TFormFaceExpert::FrameBoxFormatMouseDown);
}

// This page has no layout: the bar and the face view sit at fixed coordinates, and FormShow sets
// the same geometry for Makeup1 again, so the two must be changed together.
void TFormFaceExpert::buildMakeupTab()
{
    TabSheetMakeup = new QWidget;
    TabSheetMakeup->setObjectName(QStringLiteral("TabSheetMakeup"));

    ToolBar2 = makeToolBar(TabSheetMakeup);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setGeometry(0, 0, 440, 46);
    bBrush1 = addToolButton(ToolBar2, tr("Eraser"), ExpertIcon("eraser-1"));
    bBrush2 = addToolButton(ToolBar2, tr("Eraser"), ExpertIcon("eraser-2"));
    bBrush3 = addToolButton(ToolBar2, tr("Eraser"), ExpertIcon("eraser-3"));
    bRestore = addToolButton(ToolBar2, tr("Restore: paint the photograph back"), restoreIcon());
    bRestore->setObjectName(QStringLiteral("bRestore"));
    // A click switches the checked state before the clicked signal is sent, so bRestoreClick reads
    // the state the user has just asked for.
    bRestore->setCheckable(true);
    ToolButton13 = addToolButton(ToolBar2, tr("Undo the last change"), ExpertIcon("undo"));
    bSave = addToolButton(ToolBar2, tr("Save the face"), ExpertIcon("save"));
    ToolButton15 = addToolButton(ToolBar2, tr("Close"), ExpertIcon("close"));

    Makeup1 = new TMakeup(TabSheetMakeup);
    Makeup1->setObjectName(QStringLiteral("Makeup1"));
    Makeup1->setFrameStyle(QFrame::NoFrame);
    Makeup1->setGeometry(24, 74, kFaceWidth, kFaceHeight);
    Makeup1->setAutoUndo(false);

    connect(bBrush1, &QToolButton::clicked, this, &TFormFaceExpert::bBrush1Click);
    connect(bBrush2, &QToolButton::clicked, this, &TFormFaceExpert::bBrush2Click);
    connect(bBrush3, &QToolButton::clicked, this, &TFormFaceExpert::bBrush3Click);
    connect(bRestore, &QToolButton::clicked, this, &TFormFaceExpert::bRestoreClick);
    connect(ToolButton13, &QToolButton::clicked, this, &TFormFaceExpert::ToolButton13Click);
    // Ctrl+Z does what the Undo button of the tab on view does.
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this, [this] {
        // The button is clicked instead of its slot being called, so a disabled or hidden button
        // keeps the shortcut from acting.
        QToolButton* undo = PageControl1->currentWidget() == TabSheetMakeup ? ToolButton13 : bUndo;
        if (undo->isEnabled() && undo->isVisible())
            undo->click();
    });
    connect(bSave, &QToolButton::clicked, this, &TFormFaceExpert::bSaveClick);
    connect(ToolButton15, &QToolButton::clicked, this, &TFormFaceExpert::ToolButton15Click);
}

// ---- the window ----------------------------------------------------------------------------

void TFormFaceExpert::setMainFaceView(const PictureView* view)
{
    // Once a view is set, PrepareFace uses it and no longer searches the owner window.
    m_mainFaceView = view;
}

// Passing the same object again returns early, which avoids a second connection to its loaded
// signal. The former object is disconnected first, so its late loading cannot change the button.
// Null is accepted and leaves the button disabled.
void TFormFaceExpert::setLandmarks(FaceLandmarks* landmarks)
{
    if (m_landmarks == landmarks)
        return;
    if (m_landmarks)
        disconnect(m_landmarks, nullptr, this, nullptr);
    m_landmarks = landmarks;
    if (m_landmarks)
        connect(m_landmarks, &FaceLandmarks::loaded, this, &TFormFaceExpert::UpdateFitFaceButton);
    UpdateFitFaceButton();
}

void TFormFaceExpert::UpdateFitFaceButton()
{
    const QString hint = tr("Fit the face automatically");
    const bool ready = m_landmarks && m_landmarks->ready();
    bFitFace->setEnabled(ready);
    // While landmarks exist but are not ready, their reason goes on a second line of the tooltip.
    // Without landmarks there is no reason to ask for, so the plain hint stays.
    if (ready || !m_landmarks)
        bFitFace->setToolTip(hint);
    else
        bFitFace->setToolTip(hint + QLatin1Char('\n') + m_landmarks->reason());
}

bool TFormFaceExpert::PrepareFace()
{
    // The view found is remembered, so the search runs again only while none has been found or the
    // remembered one is gone.
    if (!m_mainFaceView && parentWidget()) {
        // Without a face view handed over, the owner window's face view "Makeup1" is the one
        // (our own view of that name lies inside this window and does not count).
        const QList<PictureView*> views =
            parentWidget()->findChildren<PictureView*>(QStringLiteral("Makeup1"));
        for (PictureView* view : views) {
            if (!isAncestorOf(view)) {
                m_mainFaceView = view;
                break;
            }
        }
    }
    // Without a view the formatting area is given a null picture.
    return PrepareFace(m_mainFaceView ? m_mainFaceView->picture() : QImage());
}

bool TFormFaceExpert::PrepareFace(const QImage& currentFace)
{
    setWindowTitle(QString());
    // The image is a shared copy: converting it to RGB32 leaves the caller's picture as it was. A
    // null image skips the conversion and is passed on as it is.
    QImage picture = currentFace;
    if (!picture.isNull() && picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    Panel3->placePhoto(picture);
    return true;
}

void TFormFaceExpert::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when the window is restored
    // after being minimised. It must not reset the tab and the carve in the middle of the work.
    if (!event->spontaneous())
        FormShow();
}

void TFormFaceExpert::FormShow()
{
    // The face picture and its view take the size of the main window's face view; what was
    // there stays where it fits.
    Makeup1->setPictureSize(QSize(kFaceWidth, kFaceHeight));
    Makeup1->setGeometry(24, 74, kFaceWidth, kFaceHeight);
    Panel3->bringToFront();
    setEraser();
    // Cleared before the first tab is activated, so the user cannot switch to the finishing tab
    // until Carved is set again.
    Carved = false;
    FormActivate();

    // The owner's landmarks when none were handed over, so the model is loaded once for the
    // program.
    if (!m_landmarks) {
        // Only direct children of the owner count, so landmarks belonging to something nested
        // deeper are not picked up.
        if (QWidget* owner = parentWidget())
            setLandmarks(owner->findChild<FaceLandmarks*>(QString(), Qt::FindDirectChildrenOnly));
    }
    if (m_landmarks)
        m_landmarks->load();
    // setLandmarks may have updated the button already, but before load() was called. This call
    // shows the state after it, and the loaded signal brings later changes.
    UpdateFitFaceButton();

    // A new showing keeps the shape chosen last: template, menu, button and mask agree.
    QString error;
    // A template that cannot be loaded is reported, and the expert stays open.
    if (!Panel3->loadTemplate(ShapeTemplateFile(InstallDir, ShapeIndex), &error))
        showError(error);
}

void TFormFaceExpert::FormActivate()
{
    setActiveTab(TabSheetFormat);
    setWindowTitle(QString());
}

// A finished save, both Close buttons and reject() all end here, so the tab is put back whichever
// way the dialog closes.
void TFormFaceExpert::done(int result)
{
    // The next showing starts on the formatting tab.
    setActiveTab(TabSheetFormat);
    QDialog::done(result);
}

// The window's close box arrives here through QDialog, and so gives the same mrCancel as the Close
// buttons.
void TFormFaceExpert::reject()
{
    done(mrCancel);
}

void TFormFaceExpert::setActiveTab(QWidget* page)
{
    // Changing the page sends currentChanged at once, while this flag is up, so tabChanged ignores
    // it. That is why m_currentTab has to be recorded here afterwards.
    m_programTabChange = true;
    PageControl1->setCurrentWidget(page);
    m_programTabChange = false;
    m_currentTab = PageControl1->currentIndex();
}

void TFormFaceExpert::tabChanged(int index)
{
    if (m_programTabChange)
        return;
    // The user may change tabs only after a carve; the second tab is reached by carving.
    if (!Carved) {
        // The tab has already changed when the signal arrives, so a refusal means going back. With
        // m_currentTab 0 and Carved false, a click on tab 1 arrives as index 1 and is set back to
        // 0; the flag stops that step from entering this method again.
        m_programTabChange = true;
        PageControl1->setCurrentIndex(m_currentTab);
        m_programTabChange = false;
        return;
    }
    m_currentTab = index;
    // Going back to the formatting tab ends the carve, so the finishing tab is closed to the user
    // until the next one.
    if (PageControl1->widget(index) == TabSheetFormat)
        Carved = false;
}

void TFormFaceExpert::keyPressEvent(QKeyEvent* event)
{
    // Esc does not close the expert: a stray key would throw away the photograph and the face
    // carved and erased from it. bClose, ToolButton15 and the close box close it.
    if (m_formatting->takesEscape(event))
        return;
    QDialog::keyPressEvent(event);
}

// Works in three steps: a press on the frame box is noted and passed on, mouse events on the face
// view are consumed while the restore brush is on, and whatever is left goes to the key routing.
bool TFormFaceExpert::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease;
    if (mouse && watched == FrameBoxFormat && type == QEvent::MouseButtonPress &&
        Panel3->hasPicture() && !ImageFace->size().isEmpty()) {
        // Where the user pointed in the photograph: the face there is the one Fit takes.
        const auto* press = static_cast<QMouseEvent*>(event);
        // The press is measured from the frame box's own corner, so it goes through screen
        // coordinates to become a point on ImageFace.
        const QPoint onControl =
            ImageFace->mapFromGlobal(FrameBoxFormat->mapToGlobal(press->position().toPoint()));
        const QSize picture = ImageFace->picture().size();
        // The half moves the point to the middle of the screen pixel before scaling from control
        // to picture. With a 400 wide picture in a 200 wide control, a press at x 50 gives 50.5 *
        // 400 / 200 = 101.
        m_pickAt = QPointF((onControl.x() + 0.5) * picture.width() / ImageFace->width(),
                           (onControl.y() + 0.5) * picture.height() / ImageFace->height());
    }
    if (mouse && m_restoring && watched == Makeup1->viewport()) {
        const auto* e = static_cast<QMouseEvent*>(event);
        const QPoint at = e->position().toPoint();
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            // Saved once per press, before the first dab, so that Undo takes back the whole stroke
            // and not a single dab.
            Makeup1->saveUndo();
            m_restoreHeld = true;
            m_lastRestore = at;
            paintRestore(at);
        } else if (type == QEvent::MouseMove && m_restoreHeld) {
            // The dabs along the way, so a quick stroke leaves no gaps.
            const QPoint step = at - m_lastRestore;
            // About one dab for every two pixels of travel. A move of (10, 6) has length 16 and
            // gives 8 dabs, the fourth at (5, 3) and the last exactly at the new point. The
            // minimum of 1 keeps the division below valid for a very short move.
            const int steps = std::max(1, step.manhattanLength() / 2);
            for (int i = 1; i <= steps; ++i)
                paintRestore(m_lastRestore + step * i / steps);
            m_lastRestore = at;
        } else if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
            m_restoreHeld = false;
        }
        // Consumed even with no button held, so the airbrush underneath never paints its eraser
        // colour along a restore stroke.
        return true;
    }
    // A key event that routeKeys reports as used stops here; anything else takes the normal way
    // through QDialog.
    const bool used = m_formatting->routeKeys(
        watched, event,
        [this](int key, Qt::KeyboardModifiers modifiers, bool* handled) {
            FormKeyDown(key, modifiers, handled);
        },
        [this](int key, Qt::KeyboardModifiers modifiers) { Edit1KeyDown(key, modifiers); });
    return used || QDialog::eventFilter(watched, event);
}

void TFormFaceExpert::FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled)
{
    // ExpertShortcut decides which keys run these callbacks and answers whether it took the key.
    // Undo goes to the button of the current tab, and only when that is enabled. The caller may
    // pass null for handled.
    const bool taken = ExpertShortcut(
        key, modifiers, [this] { bOpenClick(); }, m_context.help,
        [this] {
            QToolButton* undo =
                PageControl1->currentWidget() == TabSheetMakeup ? ToolButton13 : bUndo;
            if (undo->isEnabled())
                undo->click();
        });
    if (handled)
        *handled = taken;
}

// Arrives when Edit1 has the keyboard; the key is passed to the frame box and not used as text.
void TFormFaceExpert::Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    FrameBoxFormat->KeyMove(key, modifiers);
}

// A press on the frame moves the focus to Edit1, so the keys that follow reach Edit1KeyDown and
// move the frame.
void TFormFaceExpert::FrameBoxFormatMouseDown()
{
    Edit1->setFocus(Qt::MouseFocusReason);
}

void TFormFaceExpert::showError(const QString& text)
{
    m_formatting->showError(text);
}

// ---- formatting tab ------------------------------------------------------------------------

void TFormFaceExpert::bOpenClick()
{
    // An empty path means that no photograph was chosen, and the present one stays.
    const QString path = m_formatting->askForPhotograph(PhotoFileName);
    if (!path.isEmpty())
        OpenPhotograph(path);
}

bool TFormFaceExpert::OpenPhotograph(const QString& path)
{
    if (!m_formatting->openPhotograph(path))
        return false;
    // Set only after the photograph has opened. When opening fails, Undo goes on reloading the one
    // before it.
    PhotoFileName = path;
    return true;
}

void TFormFaceExpert::bZoomInClick()
{
    m_formatting->halve();
}

void TFormFaceExpert::bRotateClick()
{
    m_formatting->rotate(m_rotateDialog);
}

void TFormFaceExpert::bUndoClick()
{
    // Undo on this tab reads the file again, so halving and rotating are dropped together and not
    // step by step. Before the first photograph there is nothing to reload.
    if (!PhotoFileName.isEmpty())
        m_formatting->reload(PhotoFileName);
}

void TFormFaceExpert::bShapeClick()
{
    // Steps to the next shape and wraps round. With five shapes, 2 gives 2 % 5 + 1 = 3 and 5 gives
    // 0 + 1 = 1.
    Oval1Click(ShapeIndex % static_cast<int>(ShapeNames.size()) + 1);
}

// Serves both the menu and bShapeClick. The template is loaded first, and icon, check mark,
// tooltip and ShapeIndex change only once that has worked.
void TFormFaceExpert::Oval1Click(int shapeNumber)
{
    const FaceShape& shape = ShapeByNumber(shapeNumber);
    QString error;
    if (!Panel3->loadTemplate(ShapeTemplateFile(InstallDir, shape.number), &error)) {
        // Template, menu, button and mask stay together on the shape chosen before.
        showError(error);
        // A click in the menu has already checked the new shape, so the former one is checked
        // again; the exclusive group clears the other.
        if (QAction* current = ShapeItems->actions().value(ShapeIndex - 1))
            current->setChecked(true);
        return;
    }
    m_shapeIconIndex = shape.iconIndex;
    bShape->setIcon(ShapeIcon(shape.number));
    // Needed when the call comes from bShapeClick, where no menu click has checked the action.
    ShapeItems->actions().at(shape.number - 1)->setChecked(true);
    bShape->setToolTip(QLatin1String(shape.name) + tr(" face shape"));
    ShapeIndex = shape.number;
}

void TFormFaceExpert::bHelpClick()
{
    if (m_context.help)
        m_context.help->showTopic(QStringLiteral("SHM_contents0006"));
}

void TFormFaceExpert::bCloseClick()
{
    done(mrCancel);
}

// ---- finishing tab -------------------------------------------------------------------------

void TFormFaceExpert::setEraser()
{
    // Also sets the colour, which chooseEraser relies on and does not set itself.
    Makeup1->SetTool(mtAirbrush);
    Makeup1->SetMakeupColor(kEraserColor);
    Makeup1->SetBrushSize(kEraserSize);
    Makeup1->SetBrushIntensity(kEraserIntensity);
}

// The held flag is cleared too, or a later mouse move could continue the old stroke. Unchecking
// from code sends no clicked signal, so bRestoreClick does not run.
void TFormFaceExpert::leaveRestore()
{
    m_restoring = false;
    m_restoreHeld = false;
    bRestore->setChecked(false);
}

void TFormFaceExpert::chooseEraser(int size, int cursorNumber)
{
    // Restore mode must end first: while it is on, eventFilter consumes the mouse events and the
    // airbrush would get none.
    leaveRestore();
    Makeup1->SetTool(mtAirbrush);
    if (m_context.cursors)
        Makeup1->viewport()->setCursor(m_context.cursors->cursor(cursorNumber));
    Makeup1->SetBrushSize(size);
}

void TFormFaceExpert::bBrush1Click()
{
    chooseEraser(5, Cursors::crBrush1);
}

void TFormFaceExpert::bBrush2Click()
{
    chooseEraser(10, Cursors::crBrush2);
}

void TFormFaceExpert::bBrush3Click()
{
    chooseEraser(20, Cursors::crBrush3);
}

void TFormFaceExpert::bRestoreClick()
{
    // With no photograph to restore from, the brush cannot be switched on, and the line below
    // unchecks the button again.
    m_restoring = !m_restore.isNull() && bRestore->isChecked();
    bRestore->setChecked(m_restoring);
    m_restoreHeld = false;
    if (m_restoring)
        Makeup1->viewport()->setCursor(Qt::CrossCursor);
}

void TFormFaceExpert::paintRestore(QPoint viewPoint)
{
    // A soft round dab of the eraser's size: full in its middle, fading to its edge, so a
    // mended stroke has no hard border.
    const QPoint centre = Makeup1->toPicture(viewPoint);
    // The brush size serves as the radius, so size 10 covers a square of 21 by 21 pixels. The
    // minimum of 2 also keeps the division by the radius valid.
    const int radius = std::max(2, Makeup1->AirBrush.Size);
    QImage& picture = Makeup1->picture();
    // Clipped to both images, because the same x and y index both. m_restore must therefore lie on
    // the picture pixel for pixel, and both must have 32-bit pixels for the casts below.
    const QRect area =
        QRect(centre - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)) &
        picture.rect() & m_restore.rect();
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const QRgb* from = reinterpret_cast<const QRgb*>(m_restore.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // Distance from the centre as a fraction of the radius; from 1.0 outward nothing is
            // painted, which rounds off the square.
            const double d = std::hypot(x - centre.x(), y - centre.y()) / radius;
            if (d >= 1.0)
                continue;
            // Full strength up to 0.6 of the radius, then a straight fall to nothing at the edge.
            // At d = 0.8 the share is 0.2 / 0.4 = 0.5, so a photograph value of 200 over 100 gives
            // 150. Overlapping dabs bring the edge closer to the photograph each time.
            const double a = d < 0.6 ? 1.0 : (1.0 - d) / 0.4;
            const auto mix = [a](int f, int p) { return int(std::lround(a * f + (1 - a) * p)); };
            line[x] = qRgb(mix(qRed(from[x]), qRed(line[x])), mix(qGreen(from[x]), qGreen(line[x])),
                           mix(qBlue(from[x]), qBlue(line[x])));
        }
    }
    // The pixels were written straight into the picture, so the view has to be told of the change.
    Makeup1->pictureChanged();
}

void TFormFaceExpert::ToolButton13Click()
{
    Makeup1->restoreUndo();
}

void TFormFaceExpert::bSaveClick()
{
    // Without the dialog service there is no way to ask for a name, so nothing is saved.
    if (!m_context.dialogs)
        return;
    // The user's faces lie beside the model faces, or in the user's data folder when the
    // installation is read-only; that folder is made when the first face goes there.
    const FilePlaces places(InstallDir, m_context.userDir);
    const QString facesFolder = places.userFacesFolder();
    if (places.apart())
        FilePlaces::MakeFolder(facesFolder);
    // Asks until a usable name is given. A refused name starts another round, while an empty
    // answer or a cancelled question leaves the method with the dialog still open.
    for (;;) {
        const QString chosen =
            m_context.dialogs->saveFile(this, tr("Save the face"), facesFolder, QString());
        if (chosen.isEmpty())
            return;
        // The extension is settled before the checks, so the question about replacing looks at the
        // very file that will be written.
        const QString path = ChangeFileExt(chosen, QStringLiteral(".mff"));
        // A face file is found again by its name: a blank one cannot be told from others and
        // one starting with a dot is hidden, from the open face dialog as well.
        const QString name = QFileInfo(path).fileName();
        // The last four characters are the ".mff" just set. A name of nothing but that extension,
        // or of blanks before it, is caught here, ahead of the test for a leading dot.
        if (name.chopped(4).trimmed().isEmpty()) {
            m_context.dialogs->information(this, tr("Please type a name for the face file."));
            continue;
        }
        if (name.startsWith(QLatin1Char('.'))) {
            m_context.dialogs->information(this,
                                           tr("The name of a face file cannot start with a dot."));
            continue;
        }
        FaceFileName = path;
        if (!QFileInfo::exists(FaceFileName))
            break;
        // Yes goes on to write over the file, No asks for another name, and any other answer gives
        // up the save.
        const DialogService::Answer answer = m_context.dialogs->warningYesNoCancel(
            this, tr("Do you want to replace existing file?"));
        if (answer == DialogService::Yes)
            break;
        if (answer != DialogService::No)
            return;
    }

    QString error;
    // The picture is encoded in memory before any file is touched, so a failure here leaves an
    // existing face file as it was.
    const QByteArray stream = ImageIO::encodeJpeg(Makeup1->picture(), 100, &error);
    if (stream.isEmpty()) {
        showError(error);
        return;
    }
    // A failed write is reported and the dialog stays open, so the mended face is still there to
    // be saved again, perhaps elsewhere.
    if (!WriteFaceFile(&stream, FaceFileName, &error)) {
        showError(
            tr("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(FaceFileName), error));
        return;
    }
    // mrOk is given only after the file has been written, so the caller can count on FaceFileName
    // naming it.
    done(mrOk);
}

void TFormFaceExpert::ToolButton15Click()
{
    done(mrCancel);
}
