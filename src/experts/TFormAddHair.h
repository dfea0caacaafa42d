#pragma once

#include "FaceLandmarks.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QString>

#include <memory>

struct AppContext;
class FormattingArea;
class FormattingTab;
class PhotoOpening;
class PictureControl;
class PictureView;
class QLineEdit;
class QToolBar;
class QToolButton;
class TFormRotate;
class TFormSaveHair;
class TFrameBox;

// The hairstyle expert, a window beside the main window: the user fits a photograph of a
// hairstyle under the oval face-shape outline with the frame and saves the part under the
// outline as the next numbered hairstyle picture of a category. "Cut out the hair" instead
// fits the photograph's face from its landmarks and keeps only its hair, shown over the current
// face until it is saved the same way.
class TFormAddHair : public QDialog
{
    Q_OBJECT
public:
    explicit TFormAddHair(AppContext& context, QWidget* parent = nullptr);
    ~TFormAddHair() override;

    // The category dialog and the rotation dialog, each made once by the program. Without
    // them the expert uses those beside it under its owner window, or makes its own.
    void setSaveHairDialog(TFormSaveHair* dialog) { m_saveHair = dialog; }
    void setRotateDialog(TFormRotate* dialog) { m_rotateDialog = dialog; }
    TFormSaveHair* saveHairDialog();
    // The face landmarks behind "Cut out the hair". Without them the expert uses those of its
    // owner window, as the face expert does.
    void setLandmarks(FaceLandmarks* landmarks);
    FaceLandmarks* landmarks() const { return m_landmarks; }
    // The main window's face view, whose face the cut-out hair is shown over. Without one, the
    // owner window's view "Makeup1"; without that, the photograph's own face.
    void setMainFaceView(const PictureView* view);

    QString InstallDir;
    QString PhotoFileName;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* bOpen = nullptr;
    QToolButton* bZoomIn = nullptr;
    QToolButton* bRotate = nullptr;
    QToolButton* bUndo = nullptr;
    QToolButton* bSave = nullptr;
    QToolButton* bCutOutHair = nullptr;
    // The brush that mends the cut: paints the photograph's hair back, or takes away what the
    // cut took for hair. Each is checked to paint on the picture instead of moving the frame.
    QToolButton* bHairBrushAdd = nullptr;
    QToolButton* bHairBrushTake = nullptr;
    QToolButton* bHelp = nullptr;
    QToolButton* bClose = nullptr;
    FormattingArea* Panel2 = nullptr;
    QWidget* PanePaint = nullptr;
    PictureControl* ImageFace = nullptr;
    PictureControl* ImageShape = nullptr;
    TFrameBox* FrameBoxFormat = nullptr;
    QLineEdit* Edit1 = nullptr;

    // The path of the last hairstyle saved, empty before the first.
    QString lastSavedFile() const { return m_lastSaved; }

    void FormShow();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool* handled = nullptr);
    void Edit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FrameBoxFormatMouseDown();
    void bOpenClick();
    // Opens a photograph as Open does once it is chosen (a recent one, one dropped on the
    // window); false, with the user told why, when it cannot be read.
    bool OpenPhotograph(const QString& path);
    void bZoomInClick();
    void bRotateClick();
    void bUndoClick();
    void bSaveClick();
    // Fits the photograph's face under the Oval shape, cuts its hair out and shows it over the
    // current face; Save then saves that hair. False, with the user told why, when there is no
    // face to fit or the hair cannot be cut out.
    bool bCutOutHairClick();
    // The hair cut out last, while the working picture still shows it; null otherwise.
    QImage cutOutHair() const;
    // Saves the photograph under the template as a new hairstyle through the category dialog,
    // as Save does, without asking about the next one; false when nothing was saved.
    bool SaveHairstyle();
    // A photograph was opened and not saved as a hairstyle since.
    bool HasUnsavedPhotograph() const { return m_unsaved; }
    void bHelpClick();
    void bCloseClick();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showError(const QString& text);
    void updateCutOutButton();
    QImage currentFace();
    // The brush buttons follow whether a cut is shown; a cut gone unchecks them.
    void updateHairBrush();
    void chooseHairBrush(QToolButton* button);
    // Paints one stroke of the brush from the last point to `onPicture`, then shows the result.
    void paintHairBrush(QPointF onPicture);
    QPointF toCutPicture(const QWidget* from, QPoint at) const;
    // The hair cut out laid over the face again, after the brush changed it.
    void showCut();
    void dropCut();

    AppContext& m_context;
    PhotoOpening* m_photoOpening = nullptr;
    std::unique_ptr<FormattingTab> m_formatting;
    TFormSaveHair* m_saveHair = nullptr;
    TFormRotate* m_rotateDialog = nullptr;
    QString m_lastSaved;
    bool m_placed = false;
    bool m_unsaved = false;
    QPointer<FaceLandmarks> m_landmarks;
    QPointer<const PictureView> m_mainFaceView;
    // The hair cut out, and the working picture (its cache key) that shows it over the face.
    QImage m_cutHair;
    qint64 m_cutPictureKey = 0;
    QImage m_cutFace;   // the face the cut is shown over
    QImage m_cutPlaced; // the photograph placed on the head, which the brush paints hair from
    QList<QImage> m_brushUndo; // the cut before each brush stroke, for Undo
    bool m_brushHeld = false;
    QPointF m_lastBrush;
};
