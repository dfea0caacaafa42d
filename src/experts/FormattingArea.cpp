/*
 * Shows a photograph beneath a face shape's outline in a scrolling white panel, lets a frame box
 * move and size it, and cuts out the part under the outline. The photograph, the template and the
 * frame box are stacked children of PanePaint and share its coordinates, which is what lets the
 * cut compare their geometries directly. An event filter keeps the panel large enough for its
 * contents and ends drags whose mouse release never arrived. A template must be loaded before
 * cutting, and the cut itself resamples the working photograph.
 */
#include "FormattingArea.h"

#include "BusyCursor.h"
#include "ExpertPictures.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "TFrameBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

QImage ReadPictureFile(const QString& path, QString* error)
{
    ImageIO::DecodeResult result = ImageIO::readFile(path);
    if (!result.ok()) {
        if (error)
            *error = result.error;
        return QImage();
    }
    QImage image = std::move(result.image);
    // Simply dropping the alpha channel would bring out whatever colours the transparent pixels
    // hold, so the picture is painted over white.
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        return opaque;
    }
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

FormattingArea::FormattingArea(QPoint templatePosition, QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // A photograph larger than the area scrolls, by its bars and the wheel: the white panel
    // grows to take in the picture, the template and the frame, and never shrinks below the
    // area's own size.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PictureScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scroll);
    // Created without a parent because setWidget() hands it to the scroll area, which then owns
    // it.
    PanePaint = new QWidget;
    PanePaint->setObjectName(QStringLiteral("PanePaint"));
    PanePaint->setAutoFillBackground(true);
    QPalette palette = PanePaint->palette();
    palette.setColor(QPalette::Window, Qt::white);
    PanePaint->setPalette(palette);
    m_scroll->setWidget(PanePaint);
    m_scroll->viewport()->installEventFilter(this);

    ImageFace = new PictureControl(PanePaint);
    ImageFace->setObjectName(QStringLiteral("ImageFace"));
    ImageFace->setStretch(true);

    ImageShape = new PictureControl(PanePaint);
    ImageShape->setObjectName(QStringLiteral("ImageShape"));
    ImageShape->setStretch(false);
    ImageShape->setAutoSize(true);
    ImageShape->setTransparent(true);
    ImageShape->move(templatePosition);
    // The template only shows the outline; the mouse belongs to the frame box above it.
    ImageShape->setAttribute(Qt::WA_TransparentForMouseEvents);

    FrameBoxFormat = new TFrameBox(PanePaint);
    FrameBoxFormat->setObjectName(QStringLiteral("FrameBoxFormat"));
    FrameBoxFormat->setGeometry(PanePaint->rect());
    // These filters go in once the children exist, since the handler resizes FrameBoxFormat and
    // updateExtent reads both pictures.
    PanePaint->installEventFilter(this);
    FrameBoxFormat->installEventFilter(this);
    ImageFace->installEventFilter(this);
    ImageShape->installEventFilter(this);

    bringToFront();
    updateExtent();
}

void FormattingArea::updateExtent()
{
    const QSize view = m_scroll->viewport()->size();
    QRect content = ImageShape->geometry();
    // An empty photograph control does not count towards the extent.
    if (hasPicture())
        content |= ImageFace->geometry();
    // Room for the frame's handles beyond the picture.
    const QSize needed(content.right() + 12, content.bottom() + 12);
    const QSize size = needed.expandedTo(view);
    // Growing the panel can bring up a scroll bar, which shrinks the viewport and leads back here
    // through the event filter; the comparison lets that settle.
    if (PanePaint->size() != size)
        PanePaint->resize(size);
}

bool FormattingArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanePaint && event->type() == QEvent::Resize)
        FrameBoxFormat->setGeometry(PanePaint->rect());
    if ((watched == m_scroll->viewport() && event->type() == QEvent::Resize) ||
        ((watched == ImageFace || watched == ImageShape) &&
         (event->type() == QEvent::Move || event->type() == QEvent::Resize)))
        updateExtent();
    // The filter sees an event before the frame box does, so a stale drag is over by the time a
    // new press is handled. The event still goes on to the frame box afterwards.
    if (watched == FrameBoxFormat) {
        switch (event->type()) {
        case QEvent::WindowBlocked:    // a modal dialog opened over the window
        case QEvent::WindowDeactivate: // another window took the keyboard (and the mouse)
        case QEvent::Hide:
            endFrameDrag();
            break;
        case QEvent::MouseMove:
            // The release went elsewhere: the pointer moves with no button held.
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
                endFrameDrag();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press while a drag lasts: the release of the one before was lost.
            endFrameDrag();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Does nothing when no drag is running, so it can be called at any time. Both flags are cleared
// before the frame is applied and repainted, so neither step sees a drag in progress.
void FormattingArea::endFrameDrag()
{
    TFrame& frame = FrameBoxFormat->Frame;
    if (!frame.Moving && !frame.Resizing)
        return;
    frame.Moving = false;
    frame.Resizing = false;
    frame.ApplyToPicture();
    FrameBoxFormat->RepaintBox();
}

bool FormattingArea::hasPicture() const
{
    return !ImageFace->picture().isNull();
}

// The widget raised last ends on top: photograph, then outline, then the frame box that takes the
// mouse.
void FormattingArea::bringToFront()
{
    ImageFace->raise();
    ImageShape->raise();
    FrameBoxFormat->raise();
}

// A running drag ends first, while the old picture is still there. AutoSize is on just long enough
// for the control to take the new picture's size, and the frame is attached after the control is
// sized and moved. It is then switched off so that the photograph can be stretched.
void FormattingArea::placePhoto(const QImage& picture)
{
    endFrameDrag();
    ImageFace->setAutoSize(true);
    ImageFace->setPicture(picture);
    if (picture.isNull())
        ImageFace->resize(0, 0);
    ImageFace->move(ImageShape->pos());
    FrameBoxFormat->Attach(ImageFace);
    ImageFace->setAutoSize(false);
    FrameBoxFormat->RepaintBox();
}

bool FormattingArea::openPhoto(const QString& path, QString* error)
{
    BusyCursor busy;
    const QImage picture = ReadPictureFile(path, error);
    if (picture.isNull())
        return false;
    placePhoto(picture);
    return true;
}

// Unlike openPhoto, this swaps only the pixels and leaves the frame and position alone. It brings
// back the detail lost when cutOutUnderTemplate resampled the picture. A failed read changes
// nothing.
bool FormattingArea::reloadPhoto(const QString& path, QString* error)
{
    BusyCursor busy;
    const QImage picture = ReadPictureFile(path, error);
    if (picture.isNull())
        return false;
    ImageFace->setPicture(picture);
    return true;
}

// Goes through the frame's own handle drag instead of resizing ImageFace directly. With Right at
// 500 and a width of 400, the handle is dragged to x = 300.
void FormattingArea::halve()
{
    TFrame& frame = FrameBoxFormat->Frame;
    frame.ActiveHandle = 8;
    const int width = RectWidth(frame.FrameRect);
    frame.DragHandleTo(frame.FrameRect.Right - width / 2, 0, true);
    FrameBoxFormat->RepaintBox();
}

bool FormattingArea::loadTemplate(const QString& path, QString* error)
{
    const QImage picture = ReadPictureFile(path, error);
    if (picture.isNull())
        return false;
    ImageShape->setPicture(picture);
    return true;
}

// A template already loaded is kept even when `path` names another one; changing shapes needs
// loadTemplate.
bool FormattingArea::ensureTemplate(const QString& path, QString* error)
{
    if (!ImageShape->picture().isNull())
        return true;
    return loadTemplate(path, error);
}

// The template is checked first, so a missing one leaves the photograph untouched. After that the
// working picture is replaced by its resampled form, because CutOut needs its pixels to match the
// control's size one to one.
QImage FormattingArea::cutOutUnderTemplate(QString* error)
{
    if (ImageShape->picture().isNull() || ImageShape->size().isEmpty()) {
        if (error)
            *error = QCoreApplication::translate(
                "FormattingArea", "There is no face shape to cut the picture out with.");
        return {};
    }
    BusyCursor busy;
    if (!ResampleToControl(*ImageFace, error))
        return {};
    return CutOut(*ImageFace, ImageShape->geometry());
}
