#pragma once

#include "ColorValue.h"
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
class HsvColorBox;
class FaceLandmarks;
class MakeupKit;
class MakeupKitPanel;
struct KitStepSettings;
class QAction;
class QFrame;
class QGroupBox;
class QLineEdit;
class QMenu;
class QSlider;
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
class TFormMain : public QMainWindow, private RandomShowHost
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
    int MakeupTag = 0;
    bool BrushActive = false;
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
    QAction* Addhairstyle1 = nullptr;
    QAction* ExitProgram = nullptr;
    QAction* MenuAdd = nullptr;
    QAction* MenuExport = nullptr;
    QAction* MenuPrint = nullptr;
    QAction* MenuSoftEdges = nullptr;
    QAction* MenuNaturalHair = nullptr;
    QAction* MenuSideBySide = nullptr;
    QAction* MenuMakeupKit = nullptr;
    QAction* MenuHelp = nullptr;
    QAction* M45 = nullptr;
    QAction* M46 = nullptr;

    // The Make-up page.
    QFrame* Panel4 = nullptr;
    HsvColorBox* HSVBoxMakeup = nullptr;
    QToolButton* bOutline = nullptr;
    QToolButton* bEyes = nullptr;
    QToolButton* bLipstick = nullptr;
    QToolButton* bLipsLine = nullptr;
    QFrame* PanelColor = nullptr;
    QToolButton* bPencil = nullptr;
    QToolButton* bBrushMidle = nullptr;
    QToolButton* bBrushBig = nullptr;
    QToolButton* bUndoMakeup = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* bHelpMakeup = nullptr;
    QToolButton* bFindRegions = nullptr;
    // The face landmarks behind "Find eyes and lips"; the model loads when the Make-up page is
    // first shown.
    FaceLandmarks* Landmarks = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QSlider* TrackBar1 = nullptr;

    // The make-up kit's window, made when first opened.
    MakeupKitPanel* MakeupKitPanel1 = nullptr;

    // Start-up and the face.
    void FormShow();
    // Loads FaceFileName into the face view; false, with the face on view and its name kept,
    // when it cannot be loaded.
    bool LoadCurrentFace();
    void OpenFaceFileClick();
    void OpenGraphicFileClick();
    void ExitProgramClick();
    void FormCloseQuery();

    // The Make-up page.
    void SetMakeupCursors(int tag);
    QToolButton* PressedMakeupButton() const;
    void bEyesClick(QToolButton* button);
    void HSVBoxMakeupChange(const QColor& colour);
    void bOutlineClick();
    void LeaveOutlineMode();
    // Writes outlines committed on the face on view (never a model face's); false, with the
    // reason shown, when the file cannot be written.
    bool SavePendingRegions();
    // Ends what a held button started (Find eyes and lips, a stroke or frame on the face),
    // for a press whose release will not come: a dialog, a tab switch, hiding, closing.
    void EndHeldStates();
    // Proposes the eye and lip regions from the face's landmarks and commits them as drawn
    // outlines are committed, framed in yellow while the button is held down.
    void bFindRegionsPress();
    void bFindRegionsRelease();
    // Proposes and commits the regions, unframed; false when there is no face or no landmarks.
    bool ProposeRegions();
    // Enables "Find eyes and lips" when the landmarks are ready, with the reason when not.
    void UpdateFindRegionsButton();
    void TrackBar1Change(int position);
    void ResetComplexion();
    void bUndoMakeupClick();
    void SpeedButton1Click();
    void PageControl1Change(int index);
    void tbFaceExpertClick();

    // The make-up kit.
    void MenuMakeupKitClick();
    // Enables the kit for the face on view, finding its landmarks once per face, or disables it
    // with the reason.
    void UpdateMakeupKit();
    // The kit placed on the face on view; null when the face has no landmarks (yet).
    const MakeupKit* CurrentKit() const;
    void KitStepStarted(const KitStepSettings& settings);
    void KitStepChanged(const KitStepSettings& settings);
    void KitLookChosen(int index);
    // Before / after: while on, the face shows as loaded, without hair and make-up.
    void SetComparing(bool on);
    bool Comparing() const { return m_comparing; }
    void MenuSideBySideClick();

    // Help, support page, About.
    void MenuHelpClick();
    void ToolButton1Click();
    void bHelpMakeupClick();
    void M45Click();
    void M46Click();

    // The colour of PanelColor, shown as the last picked make-up colour.
    QColor panelColor() const;

signals:
    // The window was closed: the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // The face at start: the stored one, or the default face when it cannot be read.
    void LoadStartFace();
    // LoadCurrentFace without the message; the reason of a failure in *error.
    bool loadFaceFile(QString* error);
    void placeFaceView();
    void buildMenu();
    void buildToolBar();
    void buildFacePanel();
    void buildMakeupPage();
    void buildPreviewPanel();
    QToolButton* makeupButton(const QString& icon, const QString& hint, int tag, QRect geometry,
                              bool checkable);
    void makeupButtonClicked(QToolButton* button);
    void setPanelColor(const QColor& colour);
    QString pictureOpenFolder() const;
    // Shows the face expert modally and hands a saved face over to outline mode.
    void tbFaceExpertShow();
    // The hair overlay and its frame buttons give way to the Make-up page and come back.
    void hideHairForMakeup();
    void showHairAgain();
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
    bool m_noFaceFound = false;     // the press of "Find eyes and lips" found no face
    bool m_findRegionsHeld = false; // "Find eyes and lips" is held down
    // Shows the kit's window beside the main window.
    void placeMakeupKit();
    QList<QToolButton*> m_colourButtons;
    // The kit for the face on view and the loaded picture it was placed on.
    std::unique_ptr<MakeupKit> m_kit;
    QImage m_kitFace;
    QString m_kitReason; // why the face on view has no kit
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
