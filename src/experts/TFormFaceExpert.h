#pragma once

#include "FaceFit.h"
#include "FaceLandmarks.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

#include <optional>

struct AppContext;
class FormattingArea;
class FormattingTab;
class PhotoOpening;
class PictureControl;
class PictureView;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TFormRotate;
class TFrameBox;
class TMakeup;

// The face expert: turns a photograph into the picture of a new face file. On the first tab
// the photograph is placed under a face-shape outline with the frame, halved, rotated and
// carved out; on the second the user erases what is left of the background and saves the
// face file. The window closes with OK (1) after a save, the new file's path then in
// FaceFileName, and with Cancel (2) otherwise.
class TFormFaceExpert : public QDialog
{
    Q_OBJECT
public:
    explicit TFormFaceExpert(AppContext& context, QWidget* parent = nullptr);
    ~TFormFaceExpert() override;

    // Called by the main window before every showing: the working picture becomes a copy of
    // the current face picture (that of the main window's face view), placed at the
    // template's corner with the frame around it. Always true.
    bool PrepareFace();
    bool PrepareFace(const QImage& currentFace);
    // The main window's face view, whose picture PrepareFace() copies. Without one, the
    // owner window's face view named "Makeup1" is used.
    void setMainFaceView(const PictureView* view);

    // Opens a photograph as the working picture, as the Open button does after its dialog.
    // False, with the reason shown and nothing changed, when it cannot be read.
    bool OpenPhotograph(const QString& path);

    // The rotation dialog shared with the hairstyle expert. Without one, the expert uses the
    // one beside it under its owner window, or makes its own on first use.
    void setRotateDialog(TFormRotate* dialog) { m_rotateDialog = dialog; }
    // The face landmarks behind "Fit the face automatically". Without them the expert uses
    // those of its owner window, if any; the model starts loading when the expert is shown.
    void setLandmarks(FaceLandmarks* landmarks);
    FaceLandmarks* landmarks() const { return m_landmarks; }

    // Window state.
    QString InstallDir;
    int ShapeIndex = 1;
    bool Carved = false;
    QString PhotoFileName;
    QString FaceFileName;

    // The size of the face picture, that of the main window's face view.
    static constexpr int kFaceWidth = 228;
    static constexpr int kFaceHeight = 314;

    // Controls.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetFormat = nullptr;
    QWidget* TabSheetMakeup = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* bOpen = nullptr;
    QToolButton* bZoomIn = nullptr;
    QToolButton* bRotate = nullptr;
    QToolButton* bUndo = nullptr;
    QToolButton* bShape = nullptr;
    QToolButton* bFitFace = nullptr;
    QToolButton* tbCarveAuto = nullptr;
    QToolButton* bKeepPhoto = nullptr;
    QToolButton* bCutByHand = nullptr;
    QToolButton* bHelp = nullptr;
    QToolButton* bClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QActionGroup* ShapeItems = nullptr;
    QAction* Oval1 = nullptr;
    QAction* Wide1 = nullptr;
    QAction* Long1 = nullptr;
    QAction* Rectangle1 = nullptr;
    QAction* Triangle1 = nullptr;
    FormattingArea* Panel3 = nullptr;
    QWidget* PanePaint = nullptr;
    PictureControl* ImageFace = nullptr;
    PictureControl* ImageShape = nullptr;
    TFrameBox* FrameBoxFormat = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QToolButton* bBrush1 = nullptr;
    QToolButton* bBrush2 = nullptr;
    QToolButton* bBrush3 = nullptr;
    // Paints the placed photograph back where a carve or an eraser took too much.
    QToolButton* bRestore = nullptr;
    QToolButton* ToolButton13 = nullptr;
    QToolButton* bSave = nullptr;
    QToolButton* ToolButton15 = nullptr;
    TMakeup* Makeup1 = nullptr;
    // Under the tabs: which face a fit took, and what the photograph lacks.
    QLabel* Hint = nullptr;

    // The icon number bShape shows now (the shape number + 7).
    int shapeIconIndex() const { return m_shapeIconIndex; }

    // Handlers.
    void FormShow();
    void FormActivate();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled = nullptr);
    void Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FrameBoxFormatMouseDown();
    void bOpenClick();
    void bZoomInClick();
    void bRotateClick();
    void bUndoClick();
    void bShapeClick();
    void Oval1Click(int shapeNumber);
    // Finds the eyes and mouth, levels the eyes by turning the working picture and sets the
    // frame so that they land where the chosen shape expects them. False when nothing changed.
    bool bFitFaceClick();
    // Enables "Fit the face automatically" when the landmarks are ready, with the reason when not.
    void UpdateFitFaceButton();
    void tbCarveAutoClick();
    // Makes the face from the placed photograph itself: background, ears, neck and clothes
    // kept, the person's own hair taken away (KeepPhoto), then finished like a carve.
    void bKeepPhotoClick();
    void bCutByHandClick();
    void bHelpClick();
    void bCloseClick();
    void bBrush1Click();
    void bBrush2Click();
    void bBrush3Click();
    void bRestoreClick();
    // Whether the erasers paint the placed photograph back rather than white.
    bool restoring() const { return m_restoring; }
    void ToolButton13Click();
    void bSaveClick();
    void ToolButton15Click();

    // Tab changes made by the program: not subject to the Carved rule.
    void setActiveTab(QWidget* page);

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The face found by the last fit, in the working picture as the fit left it.
    struct FittedFace
    {
        qint64 PictureKey = 0;
        FaceFeatures Features;
        // Every face found, in the working picture as the fit left it; Chosen is the one fitted.
        std::vector<FaceDetection> Faces;
        int Chosen = 0;
    };

    void buildFormatTab();
    // The part of the working picture under the template, for both carves; null, with the
    // reason shown, when it cannot be cut out.
    QImage carveCutOut();
    void buildMakeupTab();
    void chooseEraser(int size, int cursorNumber);
    void setEraser();
    void tabChanged(int index);
    void showError(const QString& text);
    // The chosen face's landmarks in the face picture, for the working picture as it lies now;
    // found afresh in `cut` when no fit placed it.
    std::optional<FacePoints> pointsInFacePicture(const QImage& cut);
    // Grayscale8, 255 where the working picture does not reach the face picture.
    QImage outsideOfPhotograph() const;
    // Puts a finished face picture on the second tab as the carves do.
    void takeFace(const QImage& face);
    void paintRestore(QPoint viewPoint);
    // Back to the erasers: a new face starts with them.
    void leaveRestore();
    void setHint(const QString& text);

    AppContext& m_context;
    PhotoOpening* m_photoOpening = nullptr;
    std::unique_ptr<FormattingTab> m_formatting;
    TFormRotate* m_rotateDialog = nullptr;
    QPointer<FaceLandmarks> m_landmarks;
    QPointer<const PictureView> m_mainFaceView;
    std::optional<FittedFace> m_fitted;
    QImage m_restore; // what the restore brush paints back
    bool m_restoring = false;
    bool m_restoreHeld = false;
    QPoint m_lastRestore;
    std::optional<QPointF> m_pickAt; // the last press on the picture, working-picture pixels
    int m_shapeIconIndex = 8;
    int m_currentTab = 0;
    bool m_programTabChange = false;
};
