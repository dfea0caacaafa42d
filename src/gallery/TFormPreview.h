#pragma once

#include "ModalResult.h"

#include <QDialog>
#include <QString>

struct AppContext;
class PictureView;
class QPaintDevice;
class QKeyEvent;
class QPushButton;

// The gallery picture enlarged, with Export, Print and Close. The buttons only end the dialog
// with their modal result; ShowGalleryPreview acts on it. Made once and reused, so it keeps the
// export number and folder between exports.
class TFormPreview : public QDialog
{
    Q_OBJECT
public:
    // Modal results of the Export and Print buttons; Close gives mrCancel.
    static constexpr int mrExport = 5000;
    static constexpr int mrPrint = 6000;

    explicit TFormPreview(AppContext& context, QWidget* parent = nullptr);

    // Shows the gallery picture FileName enlarged (an empty name: nothing is selected) and
    // exports or prints it as the user asks.
    void ShowGalleryPreview(const QString& fileName);
    // Asks for a target name and copies the gallery file there unchanged.
    // True when a copy was made.
    bool ExportGalleryPicture(const QString& fileName);
    // Prints the gallery file on one page, 2.8 inches wide, at the printable area's top-left.
    // True when a page was printed.
    bool PrintGalleryPicture(const QString& fileName);

    // The number in the next proposed export name ("MyFace" + number + ".jpg").
    int ExportNumber = 1;
    // The folder the export dialog opens in; the folder of the last completed export.
    QString ExportDir;

    PictureView* ImageEn1 = nullptr;
    QPushButton* bExport = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* bClose = nullptr;

protected:
    // F1: the gallery's page of the help.
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& m_context;
};
