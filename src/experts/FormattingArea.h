#pragma once

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QString>

class PictureControl;
class QScrollArea;
class TFrameBox;

// The picture area both experts format a photograph in: a lowered panel holding the white
// panel PanePaint, and on it, from bottom to top, the working picture ImageFace (drawn
// stretched to its bounds, which the frame sets), the shape template ImageShape (its own size,
// drawn with its bottom-left colour transparent) and the frame box FrameBoxFormat, which fills
// the area and takes every mouse action in it.
//
// A move or handle drag of the frame lasts only as long as the press that began it: when the
// press is lost without a release reaching the frame box (a dialog opens, another window
// takes the keyboard, the window hides, the pointer moves with no button held), the drag ends
// there and the picture is laid into the frame as a release would lay it.
class FormattingArea : public QFrame
{
    Q_OBJECT
public:
    // TemplatePosition: where the shape template lies in the picture area.
    explicit FormattingArea(QPoint templatePosition, QWidget* parent = nullptr);

    QWidget* PanePaint = nullptr;
    PictureControl* ImageFace = nullptr;
    PictureControl* ImageShape = nullptr;
    TFrameBox* FrameBoxFormat = nullptr;

    bool hasPicture() const;

    // Brings the working picture, the template and the frame box to the front in that order.
    void bringToFront();

    // The working picture becomes Picture at its own size, placed at the template's top-left
    // corner with the frame attached to it; later frame changes stretch it.
    void placePhoto(const QImage& picture);
    // Reads a photograph (format by extension) and places it. False with the reason, nothing
    // changed, when it cannot be read.
    bool openPhoto(const QString& path, QString* error);
    // Reads a photograph again into the working picture, which keeps its place and size.
    bool reloadPhoto(const QString& path, QString* error);

    // Halves the frame's width, keeping its top-left corner and proportions; refused when the
    // frame would become 21 pixels wide or less. The picture is laid into the frame either way.
    void halve();

    // Loads a template picture into ImageShape. False with the reason, nothing changed, when it
    // cannot be read.
    bool loadTemplate(const QString& path, QString* error);
    // The template is needed to cut the picture out: when none is shown (its file was missing
    // when the window was shown), it is read from Path now. False, with the reason naming the
    // file, when there is still none.
    bool ensureTemplate(const QString& path, QString* error);

    // Resamples the working picture to its control's size and returns the part of it under
    // the template's rectangle, white where the photograph does not reach. Null, with the
    // working picture as it was and *error telling why, when there is no template or the
    // working picture cannot be resampled.
    QImage cutOutUnderTemplate(QString* error = nullptr);

    // Ends a move or handle drag of the frame, laying the picture into the frame.
    void endFrameDrag();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the white panel to take in the picture and the template, at least the view's size.
    void updateExtent();
    QScrollArea* m_scroll = nullptr;
};

// Reads a picture file chosen by its extension as an opaque 24-bit picture (transparent parts
// on white). The error text names the file and the reason.
QImage ReadPictureFile(const QString& path, QString* error);
