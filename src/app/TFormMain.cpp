#include "TFormMain.h"

#include "AppContext.h"
#include "CursorTable.h"
#include "Cursors.h"
#include "DialogService.h"
#include "FaceLandmarks.h"
#include "FaceRegions.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "HelpService.h"
#include "HsvColorBox.h"
#include "Icons.h"
#include "InstallLayout.h"
#include "MakeupKit.h"
#include "MakeupKitPanel.h"
#include "ModalRunner.h"
#include "PictureControl.h"
#include "TFormAbout.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TFormOpenFace.h"
#include "TFormPreview.h"
#include "TFormRotate.h"
#include "TFormSaveHair.h"
#include "TMakeup.h"
#include "Threads.h"
#include "ThumbnailView.h"
#include "Utils.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int kClientWidth = 650;
constexpr int kClientHeight = 444;
constexpr int kFaceWidth = 228;
constexpr int kFaceHeight = 314;

// Help context numbers of the main-menu items, asked for with F1 on a highlighted item.
const char* const kHelpContextProperty = "helpContext";
// The make-up kit's page.
constexpr int kMakeupKitHelpContext = 16;
// The settings value that remembers the soft hair edges option.
const char* const kSoftHairEdgesValue = "SoftHairEdges";
const char* const kNaturalHairValue = "NaturalHair";

QString pictureFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

} // namespace

TFormMain::TFormMain(AppContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Lumisage"));
    FormCreate();

    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    auto* columns = new QHBoxLayout(client);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    setCentralWidget(client);

    buildMenu();
    buildFacePanel();
    PageControl1 = new QTabWidget(client);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFixedWidth(194);
    PageControl1->setIconSize(QSize(20, 20));
    // Both tabs must show in the narrow column: no scroll arrows, a compact font.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->tabBar()->setExpanding(true);
    QFont tabFont = PageControl1->tabBar()->font();
    tabFont.setPixelSize(11);
    PageControl1->tabBar()->setFont(tabFont);
    TabSheetHairstyles = new QWidget;
    TabSheetHairstyles->setObjectName(QStringLiteral("TabSheetHairstyles"));
    TabSheetMakeup = new QWidget;
    TabSheetMakeup->setObjectName(QStringLiteral("TabSheetMakeup"));
    PageControl1->addTab(TabSheetHairstyles, Icons::icon(QStringLiteral("tab-hairstyle")),
                         tr("Hairstyle"));
    PageControl1->addTab(TabSheetMakeup, Icons::icon(QStringLiteral("tab-makeup")), tr("Make-up"));
    HairstylePage1 = new HairstylePage(TabSheetHairstyles);
    auto* hairLayout = new QVBoxLayout(TabSheetHairstyles);
    hairLayout->setContentsMargins(0, 0, 0, 0);
    hairLayout->addWidget(HairstylePage1);
    HairFit = new HairFitting(m_context, HairstylePage1, PanelFrameControls, this);
    HairFit->AttachFaceView(Makeup1);
    // Soft hair edges are remembered from the last session; off until the user turns them on.
    if (m_context.settings)
        MenuSoftEdges->setChecked(m_context.settings->value(kSoftHairEdgesValue, false).toBool());
    HairFit->overlay()->SetSoftEdges(MenuSoftEdges->isChecked());
    connect(MenuSoftEdges, &QAction::toggled, this, [this](bool on) {
        HairFit->overlay()->SetSoftEdges(on);
        if (QSettings* settings = m_context.settings) {
            settings->setValue(kSoftHairEdgesValue, on);
            settings->sync();
        }
    });
    // Natural hair likewise; the classic look is what the program first shows.
    if (m_context.settings)
        MenuNaturalHair->setChecked(m_context.settings->value(kNaturalHairValue, false).toBool());
    HairFit->overlay()->SetNatural(MenuNaturalHair->isChecked());
    MenuSoftEdges->setEnabled(!MenuNaturalHair->isChecked());
    connect(MenuNaturalHair, &QAction::toggled, this, [this](bool on) {
        HairFit->overlay()->SetNatural(on);
        // Natural hair has soft edges of its own.
        MenuSoftEdges->setEnabled(!on);
        if (QSettings* settings = m_context.settings) {
            settings->setValue(kNaturalHairValue, on);
            settings->sync();
        }
    });
    buildMakeupPage();
    buildPreviewPanel();
    RandomShow1 = new RandomShow(m_context, *this, this);
    if (auto* button = qobject_cast<QAbstractButton*>(ToolBar1->widgetForAction(tbRandomShow))) {
        RandomShow1->setButton(button);
        connect(button, &QAbstractButton::pressed, RandomShow1, &RandomShow::tbRandomShowMouseDown);
    }
    connect(tbRandomShow, &QAction::triggered, RandomShow1, &RandomShow::tbRandomShowClick);
    connect(MenuSlideShow, &QAction::triggered, RandomShow1, &RandomShow::SlideShowClick);
    connect(tbHairExpert, &QAction::triggered, this, &TFormMain::tbHairExpertClick);
    connect(Addhairstyle1, &QAction::triggered, this, &TFormMain::tbHairExpertClick);
    connect(HairFit, &HairFitting::hairExpertRequested, this, &TFormMain::tbHairExpertClick);
    connect(MenuAdd, &QAction::triggered, Gallery, &GalleryPanel::MenuAddClick);
    connect(MenuExport, &QAction::triggered, Gallery, &GalleryPanel::MenuExportClick);
    connect(MenuPrint, &QAction::triggered, Gallery, &GalleryPanel::MenuExportClick);

    columns->addWidget(PanelFace, 1);
    columns->addWidget(PageControl1);
    columns->addWidget(PanelPreview);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormMain::PageControl1Change);

    // The icons it shows are drawn on worker threads while it is made and shown.
    Icons::prepare(this);

    // The window keeps its size: the layout is made for it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    qApp->installEventFilter(this);
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
}

void TFormMain::setForms(const TMainForms& forms)
{
    Forms = forms;
    if (Forms.FormPreview)
        Gallery->setPreviewForm(Forms.FormPreview);
    if (Forms.FormFaceExpert) {
        Forms.FormFaceExpert->setMainFaceView(Makeup1);
        Forms.FormFaceExpert->setRotateDialog(Forms.FormRotate);
        Forms.FormFaceExpert->setLandmarks(Landmarks);
    }
    if (Forms.FormAddHair) {
        Forms.FormAddHair->setRotateDialog(Forms.FormRotate);
        Forms.FormAddHair->setSaveHairDialog(Forms.FormSaveHair);
    }
}

void TFormMain::FormCreate()
{
    MakeupTag = 0;
    ExportNumber = 1;
    ExportDir = Utils::DefaultDocumentsFolder();
    InstallDir = Utils::WithTrailingBackslash(m_context.installDir);
    HairRootDir = InstallDir;
    HairCategoryDir = InstallLayout::HairCategoryFolder(HairRootDir, 1);

    if (QSettings* settings = m_context.settings) {
        const QString stored = settings->value(InstallLayout::kInstallDirValue).toString();
        // Only a whole installation is recorded: the uninstaller goes by the recorded folder,
        // and a program file copied into a folder of the user's must never pass for one. The
        // check reads the list of installed files and looks at the files; it runs beside the
        // making of the window, which records the folder once it has been painted.
        if (stored != InstallDir)
            m_installationCheck = QtConcurrent::run(Threads::AwayFromHere(
                [dir = InstallDir] { return InstallLayout::IsInstallation(dir); }));
        // Written to the file when the event loop first runs, after the window shows.
        FaceFileName = settings->value(InstallLayout::kFaceFileValue).toString();
    }
    FaceFileName = InstallLayout::StartFaceFile(InstallDir, FaceFileName);

    if (m_context.cursors)
        Cursors::registerMainWindowCursors(*m_context.cursors);
    m_pictureFolder = pictureFolder();
    QDir().mkdir(InstallDir + QStringLiteral("Preview"));
}

void TFormMain::buildMenu()
{
    auto addItem = [this](QMenu* menu, const QString& name, const QString& caption,
                          const QKeySequence& shortcut, int helpContext) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (helpContext > 0)
            action->setProperty(kHelpContextProperty, helpContext);
        return action;
    };

    QMenu* file = menuBar()->addMenu(tr("File"));
    QMenu* open = file->addMenu(tr("Open"));
    open->setObjectName(QStringLiteral("Open"));
    OpenFaceFile = addItem(open, QStringLiteral("OpenFaceFile"), tr("Face file"),
                           QKeySequence(Qt::CTRL | Qt::Key_O), 9);
    OpenGraphicFile = addItem(open, QStringLiteral("OpenGraphicFile"), tr("Graphic File"),
                              QKeySequence(Qt::CTRL | Qt::Key_G), 8);
    Addhairstyle1 = addItem(open, QStringLiteral("Addhairstyle1"), tr("Create hairstyle"),
                            QKeySequence(Qt::CTRL | Qt::Key_H), 15);
    file->addSeparator();
    ExitProgram = addItem(file, QStringLiteral("ExitProgram"), tr("EXIT"), {}, 0);

    QMenu* gallery = menuBar()->addMenu(tr("Gallery"));
    MenuAdd = addItem(gallery, QStringLiteral("MenuAdd"), tr("&Add"),
                      QKeySequence(Qt::CTRL | Qt::Key_A), 14);
    MenuExport = addItem(gallery, QStringLiteral("MenuExport"), tr("&Export"),
                         QKeySequence(Qt::CTRL | Qt::Key_E), 14);
    MenuPrint = addItem(gallery, QStringLiteral("MenuPrint"), tr("&Print"),
                        QKeySequence(Qt::CTRL | Qt::Key_P), 14);
    MenuSideBySide = addItem(gallery, QStringLiteral("MenuSideBySide"), tr("Add &side by side"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), 14);
    MenuSideBySide->setStatusTip(tr("Add the face as loaded and as it is now, side by side"));
    gallery->addSeparator();
    MenuSlideShow = addItem(gallery, QStringLiteral("MenuSlideShow"), tr("Slide show"), {}, 14);

    QMenu* makeup = menuBar()->addMenu(tr("&Make-up"));
    MenuMakeupKit = addItem(makeup, QStringLiteral("MenuMakeupKit"), tr("Make-up kit"),
                            QKeySequence(Qt::CTRL | Qt::Key_K), kMakeupKitHelpContext);
    MenuMakeupKit->setStatusTip(tr("Blush, eyeshadow, eyeliner, brows, teeth and looks"));

    // The display options.
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->menuAction()->setStatusTip(
        tr("How the hair is drawn: Natural hair gives soft, shaded hair in any colour"));
    MenuSoftEdges = addItem(view, QStringLiteral("MenuSoftEdges"), tr("&Soft hair edges"), {}, 0);
    MenuSoftEdges->setCheckable(true);
    MenuSoftEdges->setStatusTip(tr("Draw the hair fading over its outermost pixels"));
    MenuNaturalHair = addItem(view, QStringLiteral("MenuNaturalHair"), tr("&Natural hair"), {}, 0);
    MenuNaturalHair->setCheckable(true);
    MenuNaturalHair->setStatusTip(tr("Draw the hair soft, shaded and lit like the photograph, in "
                                     "the picked colour: light colours give blond and grey hair"));

    QMenu* help = menuBar()->addMenu(tr("Help"));
    MenuHelp =
        addItem(help, QStringLiteral("MenuHelp"), tr("Contents"), QKeySequence(Qt::Key_F1), 1);
    help->addSeparator();
    M45 = addItem(help, QStringLiteral("M45"), tr("Support e-mail"), {}, 4);
    help->addSeparator();
    M46 = addItem(help, QStringLiteral("M46"), tr("About"), {}, 1);

    for (QMenu* menu : {file, open, gallery, makeup, view, help})
        menu->installEventFilter(this);

    connect(OpenFaceFile, &QAction::triggered, this, &TFormMain::OpenFaceFileClick);
    connect(OpenGraphicFile, &QAction::triggered, this, &TFormMain::OpenGraphicFileClick);
    connect(ExitProgram, &QAction::triggered, this, &TFormMain::ExitProgramClick);
    connect(MenuSideBySide, &QAction::triggered, this, &TFormMain::MenuSideBySideClick);
    connect(MenuMakeupKit, &QAction::triggered, this, &TFormMain::MenuMakeupKitClick);
    connect(MenuHelp, &QAction::triggered, this, &TFormMain::MenuHelpClick);
    connect(M45, &QAction::triggered, this, &TFormMain::M45Click);
    connect(M46, &QAction::triggered, this, &TFormMain::M46Click);
}

void TFormMain::buildToolBar()
{
    ToolBar1 = new QToolBar(PanelFace);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    auto add = [this](const QString& name, const QString& icon, const QString& hint) {
        QAction* action = ToolBar1->addAction(Icons::icon(icon), hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action)))
            button->setFixedSize(39, 38);
        return action;
    };
    tbOpenFace =
        add(QStringLiteral("tbOpenFace"), QStringLiteral("open-face"), tr("Open face file"));
    tbOpenFile =
        add(QStringLiteral("tbOpenFile"), QStringLiteral("open-file"), tr("Open graphic file"));
    tbFaceExpert =
        add(QStringLiteral("tbFaceExpert"), QStringLiteral("face-expert"), tr("Face expert"));
    tbHairExpert =
        add(QStringLiteral("tbHairExpert"), QStringLiteral("hair-expert"), tr("Create Hairstyle"));
    ToolBar1->addSeparator();
    tbRandomShow =
        add(QStringLiteral("tbRandomShow"), QStringLiteral("random-show"), tr("Random show"));
    ToolButton1 = add(QStringLiteral("ToolButton1"), QStringLiteral("help"), tr("Help contents"));
    tbCompare = add(QStringLiteral("tbCompare"), QStringLiteral("compare"),
                    tr("Compare (hold): the face as loaded"));
    tbCompare->setText(tr("Compare"));
    if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(tbCompare))) {
        connect(button, &QToolButton::pressed, this, [this] { SetComparing(true); });
        connect(button, &QToolButton::released, this, [this] {
            if (!m_compareKeyHeld)
                SetComparing(false);
        });
    }

    connect(tbOpenFace, &QAction::triggered, this, &TFormMain::OpenFaceFileClick);
    connect(tbOpenFile, &QAction::triggered, this, &TFormMain::OpenGraphicFileClick);
    connect(tbFaceExpert, &QAction::triggered, this, &TFormMain::tbFaceExpertClick);
    connect(ToolButton1, &QAction::triggered, this, &TFormMain::ToolButton1Click);
}

void TFormMain::buildFacePanel()
{
    PanelFace = new QFrame(centralWidget());
    PanelFace->setObjectName(QStringLiteral("PanelFace"));
    PanelFace->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelFace->setLineWidth(1);
    PanelFace->setContentsMargins(2, 2, 2, 2);
    auto* column = new QVBoxLayout(PanelFace);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(0);
    buildToolBar();
    column->addWidget(ToolBar1);

    PanelFrameControls = new FrameControlsPanel(PanelFace);
    PanelFrameControls->setObjectName(QStringLiteral("PanelFrameControls"));
    // The Make-up page hides the frame buttons; the tool bar and the face stay where they are.
    QSizePolicy keep = PanelFrameControls->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PanelFrameControls->setSizePolicy(keep);
    column->addWidget(PanelFrameControls, 1);

    Makeup1 = new TMakeup(PanelFace);
    Makeup1->setObjectName(QStringLiteral("Makeup1"));
    Makeup1->setBackground(Qt::white);
    Makeup1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Makeup1->resize(kFaceWidth + 2 * Makeup1->frameWidth(),
                    kFaceHeight + 2 * Makeup1->frameWidth());
    Makeup1->raise();

    // A hidden edit box behind the face: it only takes the keyboard.
    edFrame = new QLineEdit(PanelFace);
    edFrame->setObjectName(QStringLiteral("edFrame"));
    edFrame->setGeometry(181, 105, 25, 21);
    edFrame->lower();
    // Out of sight, so it never takes the focus: Tab must not land in a control nobody sees.
    edFrame->setFocusPolicy(Qt::NoFocus);
}

QToolButton* TFormMain::makeupButton(const QString& icon, const QString& hint, int tag,
                                     QRect geometry, bool checkable)
{
    auto* button = new QToolButton(TabSheetMakeup);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setGeometry(geometry);
    button->setCheckable(checkable);
    button->setProperty("tag", tag);
    if (checkable)
        connect(button, &QToolButton::clicked, this,
                [this, button] { makeupButtonClicked(button); });
    return button;
}

void TFormMain::buildMakeupPage()
{
    Panel4 = new QFrame(TabSheetMakeup);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel4->setGeometry(0, 0, 186, 95);
    HSVBoxMakeup = new HsvColorBox(Panel4);
    HSVBoxMakeup->setObjectName(QStringLiteral("HSVBoxMakeup"));
    HSVBoxMakeup->setGeometry(2, 2, 182, 91);

    bOutline = makeupButton(QStringLiteral("outline"), tr("Outline make-up regions"), 11,
                            QRect(5, 103, 38, 35), true);
    bOutline->setObjectName(QStringLiteral("bOutline"));
    bOutline->setToolTip(tr("Outline make-up regions") + QLatin1Char('\n') +
                         tr("Click round a region, then click its first point to close it. "
                            "Shift+click (or Alt+click) mirrors a half outline started on the "
                            "middle line."));
    connect(Makeup1, &TMakeup::mirrorRefused, this,
            [this](const QString& reason) { m_context.dialogs->information(this, reason); });
    bEyes = makeupButton(QStringLiteral("eyes"), tr("Eyes colour selection "), 21,
                         QRect(62, 103, 37, 35), true);
    bEyes->setObjectName(QStringLiteral("bEyes"));
    bLipstick = makeupButton(QStringLiteral("lipstick"), tr("Lipstick colour selection"), 22,
                             QRect(102, 103, 38, 35), true);
    bLipstick->setObjectName(QStringLiteral("bLipstick"));
    bLipsLine = makeupButton(QStringLiteral("lip-line"), tr("Lips line colour selection"), 23,
                             QRect(142, 103, 37, 35), true);
    bLipsLine->setObjectName(QStringLiteral("bLipsLine"));

    PanelColor = new QFrame(TabSheetMakeup);
    PanelColor->setObjectName(QStringLiteral("PanelColor"));
    PanelColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelColor->setGeometry(5, 141, 36, 34);
    PanelColor->setToolTip(tr("Preview selected colour"));
    PanelColor->setAutoFillBackground(true);

    bPencil =
        makeupButton(QStringLiteral("pencil"), tr("Pencil"), 31, QRect(61, 140, 38, 36), true);
    bPencil->setObjectName(QStringLiteral("bPencil"));
    bBrushMidle = makeupButton(QStringLiteral("applicator"), tr("Applicator"), 32,
                               QRect(102, 140, 38, 36), true);
    bBrushMidle->setObjectName(QStringLiteral("bBrushMidle"));
    bBrushBig = makeupButton(QStringLiteral("big-brush"), tr("Big brush"), 33,
                             QRect(142, 140, 37, 35), true);
    bBrushBig->setObjectName(QStringLiteral("bBrushBig"));

    bUndoMakeup =
        makeupButton(QStringLiteral("undo"), tr("Undo"), 0, QRect(62, 178, 37, 36), false);
    bUndoMakeup->setObjectName(QStringLiteral("bUndoMakeup"));
    SpeedButton1 = makeupButton(QStringLiteral("reload"), tr("Reload face"), 0,
                                QRect(102, 178, 38, 36), false);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    bHelpMakeup =
        makeupButton(QStringLiteral("help"), tr("Make-up Help"), 0, QRect(142, 178, 39, 36), false);
    bHelpMakeup->setObjectName(QStringLiteral("bHelpMakeup"));
    bFindRegions = makeupButton(QStringLiteral("find-regions"), tr("Find eyes and lips"), 0,
                                QRect(5, 178, 38, 36), false);
    bFindRegions->setObjectName(QStringLiteral("bFindRegions"));
    connect(bFindRegions, &QToolButton::pressed, this, &TFormMain::bFindRegionsPress);
    connect(bFindRegions, &QToolButton::released, this, &TFormMain::bFindRegionsRelease);
    // The hold ends with the press, however the press is lost.
    bFindRegions->installEventFilter(this);
    Landmarks = new FaceLandmarks(this);
    connect(Landmarks, &FaceLandmarks::loaded, this, &TFormMain::UpdateFindRegionsButton);
    connect(Landmarks, &FaceLandmarks::loaded, this, &TFormMain::UpdateMakeupKit);
    UpdateFindRegionsButton();

    GroupBox1 = new QGroupBox(tr("Change face complexion"), TabSheetMakeup);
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
    connect(bUndoMakeup, &QToolButton::clicked, this, &TFormMain::bUndoMakeupClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormMain::SpeedButton1Click);
    connect(bHelpMakeup, &QToolButton::clicked, this, &TFormMain::bHelpMakeupClick);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFormMain::TrackBar1Change);
}

void TFormMain::buildPreviewPanel()
{
    PanelPreview = new QFrame(centralWidget());
    PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
    PanelPreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelPreview->setFixedWidth(149);
    auto* layout = new QVBoxLayout(PanelPreview);
    layout->setContentsMargins(3, 3, 3, 3);
    Gallery = new GalleryPanel(m_context, PanelPreview);
    layout->addWidget(Gallery);
    // The strip is 88 wide beside its tool bar; its cells are worked out from that width.
    Gallery->ImageEnMViewPreview->setFixedWidth(88);
    Gallery->setComposeSource(Makeup1, HairFit->overlay()->ImageHair);
}

void TFormMain::makeupButtonClicked(QToolButton* button)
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

// ---------------------------------------------------------------------------------------------
// Start-up and the face

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormMain::FormShow()
{
    LoadStartFace();

    placeFaceView();
    HairFit->FormShow();
    Gallery->FormShow();
}

void TFormMain::placeFaceView()
{
    // The face sits in the middle of the panel below the tool bar, always in a 228 x 314 box:
    // a larger picture scrolls in it, a smaller one sits on white at its top-left corner, and
    // the box never uncovers what lies behind it.
    const QRect client = PanelFace->contentsRect();
    const int w = client.width();
    const int h = client.height();
    const int t = ToolBar1->height();
    const int frame = Makeup1->frameWidth();
    Makeup1->setGeometry(client.left() + std::abs(w - kFaceWidth) / 2 - frame,
                         client.top() + std::abs(h - t - kFaceHeight) / 2 + t - frame,
                         kFaceWidth + 2 * frame, kFaceHeight + 2 * frame);
}

bool TFormMain::LoadCurrentFace()
{
    QString error;
    const bool loaded = loadFaceFile(&error);
    if (!loaded)
        m_context.dialogs->information(this, tr("There is not a saved face!"));
    return loaded;
}

bool TFormMain::loadFaceFile(QString* error)
{
    // Regions outlined on the face now on view are written before any face is loaded, this
    // one again included.
    SavePendingRegions();
    const bool loaded = Makeup1->LoadFace(FaceFileName, error);
    if (loaded) {
        HairFit->overlay()->SetFacePicture(Makeup1->loadedPicture());
        RandomShow1->RandomMakeupApplied = false;
        setWindowTitle(QStringLiteral("Lumisage - ") + QFileInfo(FaceFileName).fileName());
    } else if (Makeup1->Loaded) {
        // The face on view stays, and so does its name: the window never names a face it
        // does not show, and closing never stores one that cannot be read.
        FaceFileName = Makeup1->FileName;
    }
    placeFaceView();
    ResetComplexion();
    UpdateMakeupKit();
    return loaded;
}

void TFormMain::LoadStartFace()
{
    const QString defaultFace =
        InstallDir + QStringLiteral("Faces") + QDir::separator() + QStringLiteral("Vessa.eff");
    QString error;
    if (loadFaceFile(&error))
        return;
    // A stored face that cannot be read gives way to the default face, as a missing one does;
    // the user is told why, once.
    if (FaceFileName != defaultFace && QFileInfo(defaultFace).isFile()) {
        m_context.dialogs->error(
            this, tr("The face %1 cannot be shown: %2\nThe default face is shown instead.")
                      .arg(QDir::toNativeSeparators(FaceFileName),
                           error.isEmpty() ? tr("it is not a face file.") : error));
        FaceFileName = defaultFace;
        LoadCurrentFace();
        return;
    }
    m_context.dialogs->information(this, tr("There is not a saved face!"));
}

bool TFormMain::SavePendingRegions()
{
    if (Makeup1->RegionsSaved || !Makeup1->Loaded || IsModelFaceFile(Makeup1->FileName))
        return true;
    QString error;
    if (Makeup1->SaveRegions(&error))
        return true;
    m_context.dialogs->error(this, error);
    return false;
}

void TFormMain::EndHeldStates()
{
    for (FrameButton* button : PanelFrameControls->frameButtons())
        button->endHold();
    if (m_findRegionsHeld) {
        bFindRegions->setDown(false);
        bFindRegionsRelease();
    }
    Makeup1->EndPress();
    m_compareKeyHeld = false;
    if (QWidget* compare = ToolBar1->widgetForAction(tbCompare))
        if (auto* button = qobject_cast<QAbstractButton*>(compare))
            button->setDown(false);
    SetComparing(false);
}

void TFormMain::OpenFaceFileClick()
{
    if (!Forms.FormOpenFace)
        return;
    EndHeldStates();
    if (m_context.modal->exec(Forms.FormOpenFace) != QDialog::Accepted)
        return;
    LeaveOutlineMode();
    FaceFileName = Forms.FormOpenFace->FaceFileName;
    LoadCurrentFace();
}

QString TFormMain::pictureOpenFolder() const
{
    return m_pictureFolder;
}

void TFormMain::OpenGraphicFileClick()
{
    static const QString filter = QStringLiteral(
        "All graphics (*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.png;*.wmf;*.emf;"
        "*.tga;*.targa;*.vda;;*.vst;*.pix;)|*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;"
        "*.dib;*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;;*.vst;*.pix;|TIFF Bitmap (TIF;TIFF)|*.tif;"
        "*.tiff|CompuServe Bitmap (GIF)|*.gif|JPEG Bitmap (JPG;JPEG;JPE)|*.jpg;*.jpeg;*.jpe|"
        "PaintBrush (PCX)|*.pcx|Windows Bitmap (BMP;DIB;RLE)|*.bmp;*.dib;*.rle|Portable Network "
        "Graphics (PNG)|*.png|Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)|*.tga;*.targa;*.vda;*.icb;"
        "*.vst;*.pix");
    EndHeldStates();
    const QString path =
        m_context.dialogs->openFile(this, tr("Open graphic file"), m_pictureFolder, filter);
    if (path.isEmpty())
        return;
    m_pictureFolder = QFileInfo(path).absolutePath();
    // A photograph becomes a face in the face expert.
    if (!Forms.FormFaceExpert)
        return;
    LeaveOutlineMode();
    SavePendingRegions();
    if (!Forms.FormFaceExpert->PrepareFace())
        return;
    if (!Forms.FormFaceExpert->OpenPhotograph(path))
        return;
    tbFaceExpertShow();
}

void TFormMain::ExitProgramClick()
{
    close();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    EndHeldStates();
    LeaveOutlineMode();
    SavePendingRegions();
    FormCloseQuery();
    event->accept();
    emit closed();
}

void TFormMain::hideEvent(QHideEvent* event)
{
    EndHeldStates();
    QMainWindow::hideEvent(event);
}

void TFormMain::RecordInstallation()
{
    if (!m_installationCheck.isValid())
        return;
    if (m_installationCheck.result() && m_context.settings)
        m_context.settings->setValue(InstallLayout::kInstallDirValue, InstallDir);
    m_installationCheck = {};
}

bool TFormMain::event(QEvent* event)
{
    // The folder is recorded once the window has been painted: the settings file written
    // before would hold up the first picture of the window.
    if (event->type() == QEvent::Paint && m_installationCheck.isValid())
        QTimer::singleShot(0, this, &TFormMain::RecordInstallation);
    // A modal dialog or another window takes the mouse: what a held button started ends now,
    // since its release will go elsewhere.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)
        EndHeldStates();
    return QMainWindow::event(event);
}

void TFormMain::FormCloseQuery()
{
    RecordInstallation();
    if (QSettings* settings = m_context.settings) {
        settings->setValue(InstallLayout::kFaceFileValue, FaceFileName);
        settings->sync();
    }
}

// ---------------------------------------------------------------------------------------------
// The Make-up page

void TFormMain::SetMakeupCursors(int tag)
{
    int face = 0;
    int box = 0;
    switch (tag) {
    case 11:
        face = 50;
        break;
    case 21:
        box = 59;
        break;
    case 22:
        box = 56;
        break;
    case 23:
        box = 58;
        break;
    case 31:
        face = box = 51;
        break;
    case 32:
        face = box = 53;
        break;
    case 33:
        face = box = 55;
        break;
    default:
        break;
    }
    const CursorTable empty;
    const CursorTable& cursors = m_context.cursors ? *m_context.cursors : empty;
    Makeup1->viewport()->setCursor(cursors.cursor(face));
    HSVBoxMakeup->setCursor(cursors.cursor(box));
}

QToolButton* TFormMain::PressedMakeupButton() const
{
    for (QToolButton* button : {bBrushBig, bBrushMidle, bPencil, bLipsLine, bLipstick, bEyes})
        if (button->isChecked())
            return button;
    return nullptr;
}

void TFormMain::bEyesClick(QToolButton* button)
{
    LeaveOutlineMode();
    const TColor colour = FromQColor(HSVBoxMakeup->color());
    Makeup1->SetMakeupColor(colour);
    MakeupTag = button->property("tag").toInt();
    SetMakeupCursors(MakeupTag);
    if (MakeupTag >= 21 && MakeupTag <= 23) {
        BrushActive = false;
        Makeup1->SetTool(mtColourRegions);
    } else if (MakeupTag >= 31 && MakeupTag <= 33) {
        BrushActive = true;
        Makeup1->SetMakeupColor(colour);
    }
    if (MakeupTag == 31) {
        Makeup1->SetTool(mtPencil);
    } else if (MakeupTag == 32) {
        Makeup1->SetTool(mtAirbrush);
        Makeup1->SetBrushSize(8);
        Makeup1->SetBrushIntensity(1);
    } else if (MakeupTag == 33) {
        Makeup1->SetTool(mtAirbrush);
        Makeup1->SetBrushSize(15);
        Makeup1->SetBrushIntensity(1);
    }
    Makeup1->saveUndo();
}

void TFormMain::setPanelColor(const QColor& colour)
{
    QPalette palette = PanelColor->palette();
    palette.setColor(QPalette::Window, colour);
    PanelColor->setPalette(palette);
}

QColor TFormMain::panelColor() const
{
    return PanelColor->palette().color(QPalette::Window);
}

void TFormMain::HSVBoxMakeupChange(const QColor& colour)
{
    if (!PressedMakeupButton()) {
        m_context.dialogs->information(
            this, tr("To select a clolor you have to click one of the make-up buttons"));
        return;
    }
    setPanelColor(colour);
    const TColor value = FromQColor(colour);
    if (!BrushActive) {
        switch (MakeupTag) {
        case 21:
            Makeup1->ApplyMakeup(mkEyes, value);
            break;
        case 22:
            Makeup1->ApplyMakeup(mkLipstick, value);
            break;
        case 23:
            Makeup1->ApplyMakeup(mkLipLine, value);
            break;
        default:
            break;
        }
    } else {
        Makeup1->SetMakeupColor(value);
    }
}

void TFormMain::bOutlineClick()
{
    if (bOutline->isChecked()) {
        hideHairForMakeup();
        MakeupTag = 11;
        LoadCurrentFace();
        Makeup1->SetZoomFactor(3);
        Makeup1->setOffsetX(150);
        Makeup1->setOffsetY(250);
        Makeup1->SetTool(mtOutline);
    } else {
        MakeupTag = 0;
        LeaveOutlineMode();
    }
    SetMakeupCursors(MakeupTag);
}

void TFormMain::LeaveOutlineMode()
{
    SavePendingRegions();
    if (bOutline->isChecked()) {
        bOutline->setChecked(false);
        MakeupTag = 0;
    }
    // Outlines are drawn in outline mode only: an unfinished one is dropped, and the view no
    // longer takes clicks as outline points.
    if (Makeup1->Tool == mtOutline) {
        Makeup1->AbandonOutline();
        Makeup1->SetTool(mtColourRegions);
    }
    Makeup1->SetZoomFactor(1);
}

void TFormMain::UpdateFindRegionsButton()
{
    const QString hint = tr("Find eyes and lips");
    bFindRegions->setEnabled(Landmarks->ready());
    bFindRegions->setToolTip(Landmarks->ready() ? hint
                                                : hint + QLatin1Char('\n') + Landmarks->reason());
}

void TFormMain::bFindRegionsPress()
{
    m_findRegionsHeld = true;
    m_noFaceFound = false;
    if (ProposeRegions())
        Makeup1->ShowRegionFrames();
    else
        m_noFaceFound = Landmarks->ready() && Makeup1->Loaded;
}

void TFormMain::bFindRegionsRelease()
{
    if (!m_findRegionsHeld)
        return;
    m_findRegionsHeld = false;
    Makeup1->HideRegionFrames();
    // Reported once the button is up: a message box under a held mouse button would keep it down.
    if (m_noFaceFound) {
        m_noFaceFound = false;
        m_context.dialogs->information(this, tr("No face was found in the picture."));
    }
}

bool TFormMain::ProposeRegions()
{
    if (!Landmarks->ready() || !Makeup1->Loaded)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage picture = Makeup1->picture();
    std::optional<FaceDetection> found = Landmarks->detect(picture);
    if (found)
        found->Points = FitLipLine(picture, found->Points);
    QApplication::restoreOverrideCursor();
    if (!found)
        return false;
    // An outline half drawn gives way to the proposal.
    if (Makeup1->OutlineState == osCapturing)
        Makeup1->AbandonOutline();
    const ProposedRegions regions = RegionsFromLandmarks(found->Points);
    Makeup1->CommitRegion(1, regions.LeftEye.toPolygon());
    Makeup1->CommitRegion(2, regions.RightEye.toPolygon());
    Makeup1->CommitRegion(3, regions.Lips.toPolygon());
    return true;
}

void TFormMain::TrackBar1Change(int position)
{
    if (QToolButton* pressed = PressedMakeupButton()) {
        pressed->setChecked(false);
        SetMakeupCursors(0);
    }
    Makeup1->ChangeComplexion(position);
}

void TFormMain::ResetComplexion()
{
    TrackBar1->setValue(0);
}

void TFormMain::bUndoMakeupClick()
{
    Makeup1->restoreUndo();
}

void TFormMain::SpeedButton1Click()
{
    LoadCurrentFace();
}

void TFormMain::PageControl1Change(int index)
{
    Q_UNUSED(index);
    EndHeldStates();
    if (PageControl1->currentWidget() == TabSheetMakeup) {
        Landmarks->load();
        UpdateFindRegionsButton();
        hideHairForMakeup();
        SetMakeupCursors(MakeupTag);
        stopSlideShow();
        if (RandomShow1->RandomMakeupApplied)
            LoadCurrentFace();
        PanelFrameControls->setVisible(false);
    } else {
        LeaveOutlineMode();
        showHairAgain();
        Makeup1->viewport()->setCursor(Qt::ArrowCursor);
        PanelFrameControls->setVisible(true);
    }
}

// ---------------------------------------------------------------------------------------------
// The make-up kit

void TFormMain::MenuMakeupKitClick()
{
    EndHeldStates();
    const bool first = !MakeupKitPanel1;
    if (first) {
        MakeupKitPanel1 = new MakeupKitPanel(this);
        connect(MakeupKitPanel1, &MakeupKitPanel::stepStarted, this, &TFormMain::KitStepStarted);
        connect(MakeupKitPanel1, &MakeupKitPanel::stepChanged, this, &TFormMain::KitStepChanged);
        connect(MakeupKitPanel1, &MakeupKitPanel::lookChosen, this, &TFormMain::KitLookChosen);
        connect(MakeupKitPanel1, &MakeupKitPanel::undoClicked, this, &TFormMain::bUndoMakeupClick);
        connect(MakeupKitPanel1, &MakeupKitPanel::sideBySideClicked, this,
                &TFormMain::MenuSideBySideClick);
        connect(MakeupKitPanel1, &MakeupKitPanel::helpRequested, this,
                [this] { m_context.help->showContext(kMakeupKitHelpContext); });
    }
    // The model loads in the background; the kit comes on when it is there.
    Landmarks->load();
    MakeupKitPanel1->show();
    if (first)
        placeMakeupKit();
    MakeupKitPanel1->raise();
    MakeupKitPanel1->activateWindow();
    UpdateMakeupKit();
}

void TFormMain::placeMakeupKit()
{
    // Beside the main window, on its right where the screen has room, else on its left.
    MakeupKitPanel1->adjustSize();
    const QRect main = frameGeometry();
    const QSize size = MakeupKitPanel1->frameGeometry().size();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    QPoint at(main.right() + 8, main.top());
    if (!screen.isEmpty()) {
        if (at.x() + size.width() > screen.right() + 1)
            at.setX(main.left() - 8 - size.width());
        at.setX(std::clamp(at.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height())));
    }
    MakeupKitPanel1->move(at);
}

const MakeupKit* TFormMain::CurrentKit() const
{
    if (!m_kit || !Makeup1->Loaded || m_kitFace != Makeup1->loadedPicture())
        return nullptr;
    return m_kit.get();
}

void TFormMain::UpdateMakeupKit()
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
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QImage face = Makeup1->loadedPicture();
        const std::optional<FaceDetection> found = Landmarks->detect(face);
        QApplication::restoreOverrideCursor();
        m_kitFace = face;
        m_kit.reset(found ? new MakeupKit(found->Points, face.size()) : nullptr);
    }
    if (reason.isEmpty() && !CurrentKit())
        reason = tr("No face was found in the picture.");
    MakeupKitPanel1->setAvailable(reason.isEmpty(), reason);
}

void TFormMain::KitStepStarted(const KitStepSettings& settings)
{
    UpdateMakeupKit();
    if (const MakeupKit* kit = CurrentKit()) {
        Makeup1->BeginKitStep();
        Makeup1->ApplyKitStep(*kit, settings);
    }
}

void TFormMain::KitStepChanged(const KitStepSettings& settings)
{
    if (const MakeupKit* kit = CurrentKit())
        Makeup1->ApplyKitStep(*kit, settings);
}

void TFormMain::KitLookChosen(int index)
{
    UpdateMakeupKit();
    const QList<KitLook>& looks = KitLooks();
    if (index < 0 || index >= looks.size())
        return;
    if (const MakeupKit* kit = CurrentKit())
        Makeup1->ApplyKitLook(*kit, looks[index]);
}

void TFormMain::SetComparing(bool on)
{
    if (on == m_comparing || (on && !Makeup1->Loaded))
        return;
    m_comparing = on;
    // The hair goes while the face shows as loaded, and comes back only if it was there.
    QWidget* hair = HairFit->overlay()->ImageHair;
    if (on) {
        m_hairShownBeforeCompare = hair && !hair->isHidden();
        if (hair)
            hair->hide();
    } else if (hair && m_hairShownBeforeCompare) {
        hair->show();
    }
    Makeup1->SetComparing(on);
    // Held with the key, the button shows it too.
    if (auto* button = qobject_cast<QAbstractButton*>(ToolBar1->widgetForAction(tbCompare)))
        if (m_compareKeyHeld || !on)
            button->setDown(on);
}

void TFormMain::MenuSideBySideClick()
{
    EndHeldStates();
    if (!Makeup1->Loaded || Makeup1->loadedPicture().isNull()) {
        m_context.dialogs->information(this, tr("There is no face to add to the gallery."));
        return;
    }
    Gallery->AddSideBySide(Makeup1->loadedPicture());
}

void TFormMain::tbFaceExpertClick()
{
    if (!Forms.FormFaceExpert)
        return;
    // The face on view is left: its outlines are written before the expert makes another.
    EndHeldStates();
    LeaveOutlineMode();
    SavePendingRegions();
    if (!Forms.FormFaceExpert->PrepareFace())
        return;
    // The landmarks load while the user works in the expert, for the hand-over after it.
    Landmarks->load();
    tbFaceExpertShow();
}

void TFormMain::tbFaceExpertShow()
{
    if (m_context.modal->exec(Forms.FormFaceExpert) != QDialog::Accepted)
        return;
    FaceFileName = Forms.FormFaceExpert->FaceFileName;
    LoadCurrentFace();
    PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(TabSheetMakeup);
    PageControl1->blockSignals(false);
    PageControl1Change(PageControl1->currentIndex());
    bOutline->setChecked(true);
    makeupButtonClicked(bOutline);
    // With the landmarks at hand the regions are proposed at once, framed in yellow while the
    // message is up; any can be drawn again.
    if (ProposeRegions())
        Makeup1->ShowRegionFrames();
    m_context.dialogs->information(this, tr("Outline the make-up regions!"));
    Makeup1->HideRegionFrames();
}

void TFormMain::hideHairForMakeup()
{
    HairFit->overlay()->HideAll();
}

void TFormMain::showHairAgain()
{
    HairFit->overlay()->ShowAll();
}

void TFormMain::stopSlideShow()
{
    if (RandomShow1->Timer1->isActive())
        RandomShow1->Timer1->stop();
    // The show flashes its button while it runs; stopped, the button is up.
    if (auto* button = qobject_cast<QAbstractButton*>(ToolBar1->widgetForAction(tbRandomShow)))
        button->setDown(false);
}

void TFormMain::tbHairExpertClick()
{
    if (!Forms.FormAddHair)
        return;
    Forms.FormAddHair->show();
    Forms.FormAddHair->raise();
    Forms.FormAddHair->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// The random show's view of the window

void TFormMain::ShowHairstylePage()
{
    PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(TabSheetHairstyles);
    PageControl1->blockSignals(false);
    PageControl1Change(PageControl1->currentIndex());
}

bool TFormMain::LoadFaceQuietly()
{
    SavePendingRegions();
    if (!Makeup1->LoadFace(FaceFileName))
        return false;
    HairFit->overlay()->SetFacePicture(Makeup1->loadedPicture());
    ResetComplexion();
    UpdateMakeupKit();
    return true;
}

void TFormMain::LoadHairstyle(const QString& fileName)
{
    HairFit->LoadHairstyle(fileName);
}

void TFormMain::UndoHairProcessing()
{
    HairFit->overlay()->UndoHair();
}

void TFormMain::ApplyHairTint(int red, int green, int blue)
{
    HairTint tint;
    tint.Red = static_cast<quint8>(red);
    tint.Green = static_cast<quint8>(green);
    tint.Blue = static_cast<quint8>(blue);
    HairFit->Hair().Tint = tint;
    HairFit->overlay()->ApplyTint(tint);
}

void TFormMain::ShowHairOverlay()
{
    HairFit->overlay()->ShowHair();
}

void TFormMain::RestoreDefaultHairColor()
{
    HairFit->bColorResetClick();
}

// ---------------------------------------------------------------------------------------------
// Help, support page, About

void TFormMain::MenuHelpClick()
{
    m_context.help->showContents();
}

void TFormMain::ToolButton1Click()
{
    m_context.help->showContents();
}

void TFormMain::bHelpMakeupClick()
{
    m_context.help->showTopic(QStringLiteral("SHM_contents0011"));
}

void TFormMain::M45Click()
{
    TFormAbout::openSupportPage(m_context, this);
}

void TFormMain::M46Click()
{
    if (Forms.FormAbout)
        m_context.modal->exec(Forms.FormAbout);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // The window's own shortcuts (Ctrl+A add, Ctrl+E export, ...) work whichever control has
    // the focus: a text field of the window does not get to keep them for itself.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (widget && widget->window() == this && !qobject_cast<QMenu*>(widget) &&
            (key->modifiers() & Qt::ControlModifier)) {
            const QKeySequence pressed(key->keyCombination());
            for (QAction* action : {OpenFaceFile, OpenGraphicFile, Addhairstyle1, MenuAdd,
                                    MenuExport, MenuPrint, MenuSideBySide, MenuMakeupKit})
                if (action->shortcut() == pressed && action->isEnabled())
                    return true;
        }
    }
    if (watched == bFindRegions && m_findRegionsHeld &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::UngrabMouse ||
         event->type() == QEvent::Hide || event->type() == QEvent::EnabledChange))
        EndHeldStates();
    // Space held anywhere in the window or the kit's window compares with the face as loaded,
    // except where it is typed as text or presses a button that has the keyboard; its repeats
    // are swallowed.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool ours =
            widget && !qobject_cast<QMenu*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
            !qobject_cast<QAbstractSpinBox*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
            (widget->window() == this || (MakeupKitPanel1 && widget->window() == MakeupKitPanel1));
        if (event->type() == QEvent::KeyRelease && m_compareKeyHeld) {
            if (!key->isAutoRepeat()) {
                m_compareKeyHeld = false;
                SetComparing(false);
            }
            return true;
        }
        if (ours && key->modifiers() == Qt::NoModifier) {
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat() && Makeup1->Loaded) {
                m_compareKeyHeld = true;
                SetComparing(true);
            }
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The window sees every key of its own controls first: Delete removes the selected
        // hairstyle or gallery picture, whichever list has the keyboard.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && !qobject_cast<QMenu*>(widget) &&
            key->key() == Qt::Key_Delete) {
            if (HairFit->edFrameKeyDown(key->key(), key->modifiers()) ||
                Gallery->edFrameKeyDown(key->key(), key->modifiers()))
                return true;
        }
        // F1 on a highlighted menu item opens that item's help.
        if (auto* menu = qobject_cast<QMenu*>(watched); menu && key->key() == Qt::Key_F1) {
            if (QAction* action = menu->activeAction()) {
                const int context = action->property(kHelpContextProperty).toInt();
                if (context > 0) {
                    // The whole menu goes, submenu and the menus it opened from.
                    while (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                    m_context.help->showContext(context);
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
