#pragma once

#include "FaceLandmarks.h"
#include "LookRecipe.h"

#include <optional>

#include "ColorValue.h"
#include "MakeupPage.h"
#include "RandomShow.h"

#include <QFuture>
#include <QImage>
#include <QMainWindow>
#include <QPointer>

#include <memory>

struct AppContext;
class FrameControlsPanel;
class GalleryPanel;
class HairFitting;
class HairstylePage;
class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TFormAbout;
class TFormAddHair;
class TFormFaceExpert;
class TFormOpenFace;
class TFormPreview;
class TFormRotate;
class TFormSaveHair;
class TMakeup;

// The windows the main window shows; all are made once at start and live as long as it does.
struct TMainForms
{
    TFormPreview* FormPreview = nullptr;
    TFormFaceExpert* FormFaceExpert = nullptr;
    TFormAddHair* FormAddHair = nullptr;
    TFormSaveHair* FormSaveHair = nullptr;
    TFormAbout* FormAbout = nullptr;
    TFormOpenFace* FormOpenFace = nullptr;
    TFormRotate* FormRotate = nullptr;
};

// The main window: the face with its hair overlay on the left, the Hairstyle and Make-up
// pages in the middle and the gallery strip on the right.
class TFormMain : public QMainWindow, private RandomShowHost, private MakeupPageHost
{
    Q_OBJECT
public:
    explicit TFormMain(AppContext& context, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Hands the other windows to the main window and ties the experts to their dialogs.
    void setForms(const TMainForms& forms);

    // State of the window.
    QString InstallDir;
    QString FaceFileName;
    QString HairRootDir;
    QString HairCategoryDir;
    int ExportNumber = 1;
    QString ExportDir;
    TMainForms Forms;

    // Controls.
    QFrame* PanelFace = nullptr;
    QToolBar* ToolBar1 = nullptr;
    FrameControlsPanel* PanelFrameControls = nullptr;
    TMakeup* Makeup1 = nullptr;
    QLineEdit* edFrame = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetHairstyles = nullptr;
    QWidget* TabSheetMakeup = nullptr;
    QFrame* PanelPreview = nullptr;
    HairstylePage* HairstylePage1 = nullptr;

    // The hairstyle fitting of the Hairstyle page, the gallery strip and the random show.
    HairFitting* HairFit = nullptr;
    GalleryPanel* Gallery = nullptr;
    RandomShow* RandomShow1 = nullptr;
    QAction* MenuSlideShow = nullptr;

    QAction* tbOpenFace = nullptr;
    QAction* tbOpenFile = nullptr;
    QAction* tbFaceExpert = nullptr;
    QAction* tbHairExpert = nullptr;
    QAction* tbRandomShow = nullptr;
    QAction* ToolButton1 = nullptr;
    // Held down, the face shows as loaded, without hair and make-up (so does the Space key).
    QAction* tbCompare = nullptr;

    QAction* OpenFaceFile = nullptr;
    QAction* OpenGraphicFile = nullptr;
    QMenu* MenuRecentFaces = nullptr;
    QAction* Addhairstyle1 = nullptr;
    QAction* ExitProgram = nullptr;
    QAction* MenuAdd = nullptr;
    QAction* MenuExport = nullptr;
    QAction* MenuPrint = nullptr;
    QAction* MenuSoftEdges = nullptr;
    QAction* MenuNaturalHair = nullptr;
    QAction* MenuSideBySide = nullptr;
    QAction* MenuPrintLook = nullptr;
    QAction* MenuSaveLookPdf = nullptr;
    QAction* MenuMakeupKit = nullptr;
    QAction* MenuHelp = nullptr;
    QAction* M45 = nullptr;
    QAction* M46 = nullptr;

    // The Make-up page and the make-up kit.
    MakeupPage* MakeupPage1 = nullptr;

    // Start-up and the face.
    void FormShow();
    // Loads FaceFileName into the face view; false, with the face on view and its name kept,
    // when it cannot be loaded.
    bool LoadCurrentFace() override;
    // A file given on the command line: a face file becomes the current face, a photograph
    // opens in the face expert.
    void OpenGivenFile(const QString& path);
    // Ends the program as closing its window does, without asking anything: the process was
    // asked to end (log-out, a terminal's Ctrl+C). What closing keeps is kept.
    void EndWithoutAsking();
    // Opens a photograph in the face expert, as Open graphic file does once it is chosen.
    void OpenPhotographInExpert(const QString& path);
    void OpenFaceFileClick();
    void OpenGraphicFileClick();
    // File > Recent faces: the face files opened or saved last, newest first. One that has gone
    // is said so and leaves the list.
    void OpenRecentFace(const QString& path);
    void UpdateRecentFaces();
    // Makes the menu's items; it runs as the menu opens.
    void FillRecentFaces();
    // A face file opened or saved becomes the newest of the recent faces.
    void RememberFace(const QString& path);
    void ExitProgramClick();
    void FormCloseQuery();

    // Ends what a held button started (Find eyes and lips, a stroke or frame on the face),
    // for a press whose release will not come: a dialog, a tab switch, hiding, closing.
    void EndHeldStates() override;
    void PageControl1Change(int index);
    void tbFaceExpertClick();

    // Before / after: while on, the face shows as loaded, without hair and make-up.
    void SetComparing(bool on);
    bool Comparing() const { return m_comparing; }
    void MenuSideBySideClick() override;
    // The look's recipe, on one page: printed through the print dialog, or written as a PDF
    // file the user names. False when nothing was printed or written.
    bool PrintLook(bool asPdf);
    // "Fit to this face": the hairstyle scaled and placed to the face's own head from its
    // landmarks, through the frame; the button is disabled, with the reason, when the face has
    // none.
    void FitHairToFace();
    void UpdateFitToFaceButton();
    LookRecipe CurrentRecipe() const;

    // Help, support page, About.
    void MenuHelpClick();
    void ToolButton1Click();
    void M45Click();
    void M46Click();

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A face file or a photograph dropped on the window opens as if given on the command line.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The landmarks of the face on view, found once for each face; nothing without them.
    std::optional<FacePoints> FacePointsOfView();
    qint64 m_fitFaceKey = 0;
    bool m_landmarksFailed = false;
    std::optional<FacePoints> m_fitFacePoints;
    void FormCreate();
    // The face at start: the stored one, or the default face when it cannot be read.
    void LoadStartFace();
    // LoadCurrentFace without the message; the reason of a failure in *error.
    bool loadFaceFile(QString* error);
    void placeFaceView();
    void buildMenu();
    void buildToolBar();
    void buildFacePanel();
    void buildPreviewPanel();
    QString pictureOpenFolder() const;
    // Shows the face expert modally and hands a saved face over to outline mode.
    void tbFaceExpertShow();
    // The hair overlay and its frame buttons give way to the Make-up page and come back.
    void HideHairForMakeup() override;
    void stopSlideShow();
    void tbHairExpertClick();

    // What the random show asks of the window.
    void ShowHairstylePage() override;
    bool LoadFaceQuietly() override;
    TMakeup& Makeup() override { return *Makeup1; }
    void LoadHairstyle(const QString& fileName) override;
    void UndoHairProcessing() override;
    void ApplyHairTint(int red, int green, int blue) override;
    void ShowHairOverlay() override;
    void ReloadFace() override { LoadCurrentFace(); }
    void RestoreDefaultHairColor() override;

    AppContext& m_context;
    bool m_shown = false;
    bool m_comparing = false;
    bool m_compareKeyHeld = false; // Space holds the comparison
    bool m_hairShownBeforeCompare = false;
    QString m_pictureFolder;
    // Whether the program's folder is a whole installation, worked out on a worker thread while
    // the window is made; the folder is recorded in the settings once the window has been
    // painted (or when it closes first).
    QFuture<bool> m_installationCheck;
    void RecordInstallation();
};
