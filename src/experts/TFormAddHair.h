#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class FormattingArea;
class PictureControl;
class QLineEdit;
class QToolBar;
class QToolButton;
class TFormRotate;
class TFormSaveHair;
class TFrameBox;

// The hairstyle expert, a window beside the main window: the user fits a photograph of a
// hairstyle under the oval face-shape outline with the frame and saves the part under the
// outline as the next numbered hairstyle picture of a category.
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

    QString InstallDir;
    QString PhotoFileName;

    QToolBar* ToolBar1 = nullptr;
    QToolButton* bOpen = nullptr;
    QToolButton* bZoomIn = nullptr;
    QToolButton* bRotate = nullptr;
    QToolButton* bUndo = nullptr;
    QToolButton* bSave = nullptr;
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
    void bZoomInClick();
    void bRotateClick();
    void bUndoClick();
    void bSaveClick();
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

    AppContext& m_context;
    TFormSaveHair* m_saveHair = nullptr;
    TFormRotate* m_rotateDialog = nullptr;
    QString m_lastSaved;
    bool m_placed = false;
    bool m_unsaved = false;
};
