#pragma once

#include "ModalResult.h"

#include <QDialog>
#include <QString>

struct AppContext;
class FileListBox;
class PictureView;
class QKeyEvent;
class QPushButton;

// The open face dialog: lists the model faces of the faces folder, previews the selected one,
// refuses to delete model faces and hands the chosen face file back in FaceFileName. Browse
// picks a face file anywhere on disk. Made once and shown again whenever it is needed.
class TFormOpenFace : public QDialog
{
    Q_OBJECT
public:
    // The filter of OpenDialog1, the Browse file dialog.
    static QString openDialogFilter();

    explicit TFormOpenFace(AppContext& context, QWidget* parent = nullptr);

    // The full path of the chosen face file; valid when the dialog ended with mrOk.
    QString FaceFileName;

    FileListBox* FileListBox1 = nullptr;
    PictureView* ImageEn1 = nullptr;
    QPushButton* bOpen = nullptr;
    QPushButton* bBrowse = nullptr;
    QPushButton* bCancel = nullptr;

    // The faces folder as the list reads it: the installation's, with the model faces.
    QString facesFolder() const;
    // The folder Browse opens in: the one the face expert saves the user's faces into (the
    // faces folder itself, but beside a read-only installation).
    QString ownFacesFolder() const;

    // Handlers, public so that the main window's tests and ours can drive them.
    void FormActivate();
    void FileListBox1Click();
    void FileListBox1KeyDown(int key);
    void bOpenClick();
    void bBrowseClick();

    // Esc and the close box end the dialog with mrCancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // F1: the help's page on faces.
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& m_context;
};
