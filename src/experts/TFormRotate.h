#pragma once

#include <QDialog>
#include <QImage>

struct AppContext;
class ModalRunner;
class PictureControl;
class PictureView;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;

// The rotation dialog of both experts: an angle from -359 to 359 degrees, an antialiasing
// switch and a preview of the working picture turned as chosen. The expert that opened it
// turns its picture when it returns OK (1); Cancel, Esc, Enter and the close box give
// Cancel (2).
class TFormRotate : public QDialog
{
    Q_OBJECT
public:
    explicit TFormRotate(AppContext& context, QWidget* parent = nullptr);

    // The angle in whole degrees (the up-down's position) and the antialiasing switch.
    int angle() const;
    bool antialias() const;

    // Gives the preview a copy of Picture, resampled with the B-spline to the preview's width
    // (height in proportion) and zoomed so that it fits.
    void setPreviewSource(const QImage& picture);
    // The picture the preview turns (the resampled copy).
    const QImage& previewSource() const { return m_previewSource; }

    void reject() override;

    QGroupBox* GroupBox1 = nullptr;
    QFrame* Panel1 = nullptr;
    PictureView* ImageEn1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    UpDown* UpDown1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel: default and cancel button

    // Shows the preview turned by the current angle and antialiasing.
    void FormActivate();
    void Edit1Change();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_context;
    QImage m_previewSource;
};

// The Rotate button of either expert. Nothing happens for an empty working picture; otherwise
// the dialog starts at angle 0 with a preview of the picture and, when it returns OK, the
// working picture is turned by the chosen angle (white where the turned picture does not
// reach). The control keeps its place and size. True when the picture was turned. A turn
// whose picture would grow beyond the largest picture the program handles is refused: the
// picture stays as it was and *error tells why.
bool RotateWorkingPicture(TFormRotate& dialog, ModalRunner* modal, PictureControl& workingPicture,
                          QString* error = nullptr);

// The turn itself: the working picture turned by Degrees (positive counter-clockwise on
// screen), with the same limits and messages as the Rotate button; the control keeps its place
// and size.
bool TurnWorkingPicture(PictureControl& workingPicture, int degrees, bool antialias,
                        QString* error = nullptr);
// The same turn of a picture; null, with *error telling why, when it cannot be made.
QImage TurnPicture(const QImage& picture, int degrees, bool antialias, QString* error = nullptr);

// The rotation dialog an expert uses: the one the program made beside the expert (a child of
// the expert's owner window), or else a new one owned by the expert.
TFormRotate* SharedRotateDialog(AppContext& context, QWidget* expert);

// The size of a W x H picture turned by Degrees: the bounding box of the turned picture.
QSize RotatedSize(QSize size, int degrees);
