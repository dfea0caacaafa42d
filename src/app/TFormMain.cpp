#include "TFormMain.h"

#include "FaceLandmarks.h"

#include "FaceRegions.h"

#include "PrinterFactory.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "Cursors.h"
#include "DialogService.h"
#include "FilePlaces.h"
#include "FrameControls.h"
#include "GalleryPanel.h"
#include "HairFitting.h"
#include "HairOverlay.h"
#include "HairstylePage.h"
#include "Icons.h"
#include "InstallLayout.h"
#include "MakeupKit.h"
#include "MakeupKitPanel.h"
#include "MakeupPage.h"
#include "ModalResult.h"
#include "ModalRunner.h"
#include "PictureControl.h"
#include "RecentFiles.h"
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

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Three columns share this width: 194 for the pages and 149 for the preview, fixed where each is
// built, leave 307 for the face panel with its 228 wide face box.
constexpr int kClientWidth = 650;
constexpr int kClientHeight = 444;
constexpr int kFaceWidth = 228;
constexpr int kFaceHeight = 314;

// The settings value that remembers the soft hair edges option.
const char* const kSoftHairEdgesValue = "SoftHairEdges";
const char* const kNaturalHairValue = "NaturalHair";

// The system may name a pictures folder that does not exist, so it is checked too; the home folder
// serves when there is no name or no such directory.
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
    setAcceptDrops(true);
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
    MakeupPage1 = new MakeupPage(m_context, Makeup1, *this, TabSheetMakeup);
    auto* makeupLayout = new QVBoxLayout(TabSheetMakeup);
    makeupLayout->setContentsMargins(0, 0, 0, 0);
    makeupLayout->addWidget(MakeupPage1);
    // "Fit to this face" needs the face's landmarks, found with the make-up page's model.
    connect(PanelFrameControls->bFitToFace, &QToolButton::clicked, this, &TFormMain::FitHairToFace);
    connect(MakeupPage1->Landmarks, &FaceLandmarks::loaded, this, [this](bool ok) {
        m_landmarksFailed = !ok;
        UpdateFitToFaceButton();
    });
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
    // Taken out before the members are destroyed, so that no event of the application arrives in
    // eventFilter while they go.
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
        Forms.FormFaceExpert->setLandmarks(MakeupPage1->Landmarks);
    }
    if (Forms.FormAddHair) {
        Forms.FormAddHair->setRotateDialog(Forms.FormRotate);
        Forms.FormAddHair->setSaveHairDialog(Forms.FormSaveHair);
        Forms.FormAddHair->setMainFaceView(Makeup1);
        Forms.FormAddHair->setLandmarks(MakeupPage1->Landmarks);
    }
}

void TFormMain::FormCreate()
{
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
    // The gallery folder of a per-user installation; a read-only one keeps the gallery in the
    // user's data folder, made with the first picture.
    if (!FilePlaces(m_context).apart())
        QDir().mkdir(InstallDir + QStringLiteral("Preview"));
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
    Makeup1->setAccessibleName(tr("Face"));
    Makeup1->setBackground(Qt::white);
    Makeup1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Makeup1->resize(kFaceWidth + 2 * Makeup1->frameWidth(),
                    kFaceHeight + 2 * Makeup1->frameWidth());
    Makeup1->raise();

    // A hidden edit box behind the face: it only takes the keyboard.
    edFrame = new QLineEdit(PanelFace);
    edFrame->setObjectName(QStringLiteral("edFrame"));
    edFrame->setAccessibleName(tr("Keys for the hairstyle frame"));
    edFrame->setGeometry(181, 105, 25, 21);
    edFrame->lower();
    // Out of sight, so it never takes the focus: Tab must not land in a control nobody sees.
    edFrame->setFocusPolicy(Qt::NoFocus);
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
    // The gallery is given the live face view and hair image, so both must exist by now: Makeup1
    // from buildFacePanel and the hair from HairFit.
    Gallery->setComposeSource(Makeup1, HairFit->overlay()->ImageHair);
}

// ---------------------------------------------------------------------------------------------
// Start-up and the face

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window is shown again each time it is restored. The start-up work belongs to the first
    // time only, or the face on view would be replaced by a fresh load.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormMain::FormShow()
{
    LoadStartFace();
    // The keyboard starts on the face, as it always has: Space there compares, and Tab goes on
    // to the pages, the gallery and round to the tool bar.
    Makeup1->setFocus(Qt::OtherFocusReason);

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
    // With w at 300, the picture starts (300 - 228) / 2 = 36 from the left, and the frame lies
    // outside that. Downwards only the space below the tool bar counts: h at 430 and t at 42 give
    // (430 - 42 - 314) / 2 + 42 = 79.
    const int w = client.width();
    const int h = client.height();
    const int t = ToolBar1->height();
    const int frame = Makeup1->frameWidth();
    Makeup1->setGeometry(client.left() + std::abs(w - kFaceWidth) / 2 - frame,
                         client.top() + std::abs(h - t - kFaceHeight) / 2 + t - frame,
                         kFaceWidth + 2 * frame, kFaceHeight + 2 * frame);
}

// Loads FaceFileName and tells the user at once when that fails. LoadStartFace goes to
// loadFaceFile instead, because at start-up a failure first leads to the default face.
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
    MakeupPage1->SavePendingRegions();
    const bool loaded = Makeup1->LoadFace(FaceFileName, error);
    if (loaded) {
        HairFit->overlay()->SetFacePicture(Makeup1->loadedPicture());
        UpdateFitToFaceButton();
        RandomShow1->RandomMakeupApplied = false;
        setWindowTitle(QStringLiteral("Lumisage - ") + QFileInfo(FaceFileName).fileName());
        Makeup1->setAccessibleDescription(QFileInfo(FaceFileName).fileName());
    } else if (Makeup1->Loaded) {
        // The face on view stays, and so does its name: the window never names a face it
        // does not show, and closing never stores one that cannot be read.
        FaceFileName = Makeup1->FileName;
    }
    placeFaceView();
    MakeupPage1->ResetComplexion();
    MakeupPage1->UpdateMakeupKit();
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

void TFormMain::EndHeldStates()
{
    for (FrameButton* button : PanelFrameControls->frameButtons())
        button->endHold();
    MakeupPage1->EndFindRegionsHold();
    Makeup1->EndPress();
    m_compareKeyHeld = false;
    if (QWidget* compare = ToolBar1->widgetForAction(tbCompare))
        if (auto* button = qobject_cast<QAbstractButton*>(compare))
            button->setDown(false);
    SetComparing(false);
}

void TFormMain::ExitProgramClick()
{
    // Closed once the menu that chose EXIT has gone: a question asked while closing (an
    // unsaved photograph in the hairstyle expert) comes up and paints as any other.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    EndHeldStates();
    // A photograph in the hairstyle expert that was not saved is asked about first: Yes saves it
    // through the expert's Save, No closes, Cancel (or the question dismissed) stays.
    if (Forms.FormAddHair && Forms.FormAddHair->isVisible() &&
        Forms.FormAddHair->HasUnsavedPhotograph() && m_context.dialogs) {
        // Asked over the expert, whose photograph it is.
        switch (m_context.dialogs->warningYesNoCancel(
            Forms.FormAddHair,
            tr("The hairstyle expert holds a photograph that is not saved as a hairstyle. "
               "Do you save it?"))) {
        case DialogService::Yes:
            if (!Forms.FormAddHair->SaveHairstyle()) {
                event->ignore();
                return;
            }
            break;
        case DialogService::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    event->accept();
    EndWithoutAsking();
}

void TFormMain::EndWithoutAsking()
{
    EndHeldStates();
    MakeupPage1->LeaveOutlineMode();
    MakeupPage1->SavePendingRegions();
    // The check of the installation is waited for: a program ended at once must still record
    // where it is installed.
    FormCloseQuery();
    emit closed();
}

void TFormMain::hideEvent(QHideEvent* event)
{
    // Hiding or minimising can come between a press and its release, so the hold ends here too.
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

void TFormMain::PageControl1Change(int index)
{
    Q_UNUSED(index);
    EndHeldStates();
    if (PageControl1->currentWidget() == TabSheetMakeup) {
        MakeupPage1->PageShown();
        HideHairForMakeup();
        stopSlideShow();
        if (RandomShow1->RandomMakeupApplied)
            LoadCurrentFace();
        PanelFrameControls->setVisible(false);
    } else {
        MakeupPage1->PageHidden();
        HairFit->overlay()->ShowAll();
        PanelFrameControls->setVisible(true);
    }
}

void TFormMain::MenuSideBySideClick()
{
    // During a comparison the view shows the face as loaded and the hair is hidden, but the second
    // half of the pair is the face as it is now, so the comparison has to end first.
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
    MakeupPage1->LeaveOutlineMode();
    MakeupPage1->SavePendingRegions();
    if (!Forms.FormFaceExpert->PrepareFace())
        return;
    // The landmarks load while the user works in the expert, for the hand-over after it.
    MakeupPage1->Landmarks->load();
    tbFaceExpertShow();
}

void TFormMain::tbFaceExpertShow()
{
    if (m_context.modal->exec(Forms.FormFaceExpert) != mrOk)
        return;
    FaceFileName = Forms.FormFaceExpert->FaceFileName;
    if (LoadCurrentFace())
        RememberFace(FaceFileName);
    PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(TabSheetMakeup);
    PageControl1->blockSignals(false);
    PageControl1Change(PageControl1->currentIndex());
    MakeupPage1->StartOutlining();
}

void TFormMain::HideHairForMakeup()
{
    HairFit->overlay()->HideAll();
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
    // Opened with show and not through the modal runner, so this returns at once; a further click
    // brings the same window to the front.
    Forms.FormAddHair->show();
    Forms.FormAddHair->raise();
    Forms.FormAddHair->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// The random show's view of the window

void TFormMain::ShowHairstylePage()
{
    // As in tbFaceExpertShow, the page handler runs once whether or not the page changes. Its
    // hairstyle branch leaves the slide show's timer alone, so a running show can call this.
    PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(TabSheetHairstyles);
    PageControl1->blockSignals(false);
    PageControl1Change(PageControl1->currentIndex());
}

bool TFormMain::LoadFaceQuietly()
{
    MakeupPage1->SavePendingRegions();
    if (!Makeup1->LoadFace(FaceFileName))
        return false;
    HairFit->overlay()->SetFacePicture(Makeup1->loadedPicture());
    MakeupPage1->ResetComplexion();
    MakeupPage1->UpdateMakeupKit();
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

// The parts are expected in 0 to 255: the cast keeps the low eight bits, so 256 would become 0.
// The tint is stored with the current hair as well as applied to the overlay, which keeps the two
// in agreement.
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
