/*
 * Shows a picture in a scroll area at a zoom in percent, with a selection outline and inverted
 * lines on top. Each change of the picture ends in afterPictureReplaced(), which drops what was
 * derived from the old one, fits the zoom if asked and sets the scroll ranges. The scroll bars'
 * values are the offsets in zoomed pixels, so ranges have to be right before an offset is set.
 * paintEvent() places the picture by these offsets and lets displayImage() choose the image to
 * draw.
 */
#include "PictureView.h"

#include "AccessibleViews.h"
#include "ImageIO.h"
#include "PixelOps.h"
#include "ViewMath.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace {

// Resampled display copies above this many pixels are not kept; such zooms are drawn with
// Qt's own smooth scaling instead, so a huge zoom cannot exhaust memory.
constexpr qint64 kMaxScaledPixels = 16'000'000;

// The view holds 24-bit pictures; transparent areas of a loaded file become white, as they
// would look on paper.
QImage toRgb32(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white has to be there before the picture is
    // blended over it.
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return flat;
}

} // namespace

PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Qt does not clear the viewport, so paintEvent() covers the exposed area itself, with
    // background and picture.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    AccessibleViews::install();
    // The timer belongs to the view and stands still until setSelection() gets a mask.
    m_marchTimer = new QTimer(this);
    m_marchTimer->setInterval(150);
    connect(m_marchTimer, &QTimer::timeout, this, &PictureView::advanceSelectionOutline);
}

PictureView::~PictureView() = default;

void PictureView::setPicture(const QImage& picture)
{
    m_picture = toRgb32(picture);
    afterPictureReplaced();
}

// The old picture stays at the top left, cut or padded with the fill: from 100 x 50 to 120 x 40,
// twenty columns are added on the right and ten rows lost at the bottom. Negative sides count as
// 0, and a side of 0 leaves an empty picture.
void PictureView::setPictureSize(QSize size, const QColor& fill)
{
    size = size.expandedTo(QSize(0, 0));
    if (size == m_picture.size())
        return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(fill);
    if (!m_picture.isNull() && !resized.isNull()) {
        QPainter painter(&resized);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_picture);
    }
    m_picture = resized;
    afterPictureReplaced();
}

void PictureView::pictureChanged()
{
    afterPictureReplaced();
}

// Fitting needs the new picture in place. fit() does nothing when the zoom stays the same, so the
// ranges are set here in any case. The selection and the shown picture are kept; displayImage()
// passes over a shown picture of another size.
void PictureView::afterPictureReplaced()
{
    m_scaled = QImage();
    m_scaledKey = 0;
    m_invertedLines.clear();
    if (m_autoFit)
        fit();
    updateScrollRanges();
    viewport()->update();
}

// If decoding fails, the present picture stays and the reason goes to error, when one is given.
bool PictureView::loadFromData(const QByteArray& data, QString* error)
{
    ImageIO::DecodeResult result = ImageIO::decode(data);
    if (!result.ok()) {
        if (error)
            *error = result.error;
        return false;
    }
    setPicture(result.image);
    return true;
}

bool PictureView::saveJpeg(const QString& path, int quality, QString* error) const
{
    return ImageIO::writeJpeg(m_picture, path, quality, error);
}

// A zoom of 0 or less is refused, which also keeps the divisions by m_zoom valid. Both offsets are
// read before anything changes, because new ranges can move the scroll bars. An offset of 200 at
// 100 percent becomes 300 at 150. zoomChanged goes out last, when zoom and offsets agree.
void PictureView::setZoom(int percent)
{
    if (percent <= 0 || percent == m_zoom)
        return;
    // Keep the picture point at the top-left corner of the window where it was.
    const qint64 x = qint64(offsetX()) * percent / m_zoom;
    const qint64 y = qint64(offsetY()) * percent / m_zoom;
    m_zoom = percent;
    m_scaled = QImage();
    m_invertedLines.clear();
    updateScrollRanges();
    setOffsetX(static_cast<int>(qMin<qint64>(x, INT_MAX)));
    setOffsetY(static_cast<int>(qMin<qint64>(y, INT_MAX)));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

// Measures against the largest viewport possible, not the present one, so bars that happen to be
// shown do not affect the zoom. A result of 0 or less leaves the zoom alone.
void PictureView::fit()
{
    const int zoom = ViewMath::fitZoom(m_picture.size(), maximumViewportSize());
    if (zoom > 0)
        setZoom(zoom);
}

void PictureView::setAutoFit(bool on)
{
    m_autoFit = on;
    if (on)
        fit();
}

int PictureView::offsetX() const
{
    return horizontalScrollBar()->value();
}

int PictureView::offsetY() const
{
    return verticalScrollBar()->value();
}

// A scroll bar cuts its value to its present range, so the ranges are updated first; an old,
// shorter range would hold the offset back.
void PictureView::setOffsetX(int x)
{
    updateScrollRanges();
    horizontalScrollBar()->setValue(ViewMath::clampOffset(
        x, ViewMath::zoomedLength(m_picture.width(), m_zoom), viewSize().width()));
}

void PictureView::setOffsetY(int y)
{
    updateScrollRanges();
    verticalScrollBar()->setValue(ViewMath::clampOffset(
        y, ViewMath::zoomedLength(m_picture.height(), m_zoom), viewSize().height()));
}

QSize PictureView::viewSize() const
{
    // A hidden view does not lay out its viewport; its own size, less the frame and the
    // scroll bars that are always on, is what the viewport will get.
    if (!isVisible())
        return maximumViewportSize();
    return viewport()->size();
}

void PictureView::setBackground(const QColor& colour)
{
    m_background = colour;
    viewport()->update();
}

void PictureView::setBSplineDisplay(bool on)
{
    if (m_bspline == on)
        return;
    m_bspline = on;
    m_scaled = QImage();
    viewport()->update();
}

// QImage shares its pixels until one copy is changed, so this costs little until the picture is
// edited. There is one level: each call replaces the last.
void PictureView::saveUndo()
{
    m_undo = m_picture;
}

void PictureView::restoreUndo()
{
    // With nothing saved the size is 0 x 0, so the call does nothing. The saved picture is kept,
    // and restoring again gives the same one.
    if (m_undo.width() < 2 || m_undo.height() < 2)
        return;
    m_picture = m_undo;
    afterPictureReplaced();
}

// Has to run before the picture is altered, since it saves the picture as it stands.
void PictureView::beginProcessing()
{
    if (m_autoUndo)
        saveUndo();
}

QPoint PictureView::toPicture(QPoint viewPoint) const
{
    return ViewMath::viewToPicture(viewPoint, QPoint(offsetX(), offsetY()), m_zoom);
}

// The ends are in viewport coordinates. A second call with the same ends in the same order takes
// the line off the list, and the repaint then shows the picture without it. A line of no length is
// ignored.
void PictureView::drawInvertedLine(QPoint from, QPoint to)
{
    if (from == to)
        return;
    const QLine line(from, to);
    // Inverting the same pixels again gives the screen back.
    const qsizetype at = m_invertedLines.indexOf(line);
    if (at >= 0)
        m_invertedLines.removeAt(at);
    else
        m_invertedLines.append(line);
    const QRect bounds = QRect(from, to).normalized().adjusted(-1, -1, 1, 1);
    viewport()->update(bounds);
}

QWidget* PictureView::overlayParent() const
{
    return viewport();
}

// The outline is built once, in picture coordinates, and scaled when painted, so a zoom does not
// need it rebuilt. The timer runs only while there is a mask.
void PictureView::setSelection(const QImage& mask)
{
    m_selection = mask;
    m_selectionOutline = QPainterPath();
    if (!mask.isNull()) {
        for (const QLine& line : ViewMath::maskOutline(mask)) {
            m_selectionOutline.moveTo(line.p1());
            m_selectionOutline.lineTo(line.p2());
        }
        m_marchTimer->start();
    } else {
        m_marchTimer->stop();
    }
    viewport()->update();
}

void PictureView::clearSelection()
{
    setSelection(QImage());
}

void PictureView::advanceSelectionOutline()
{
    // The phase runs from 0 to 7 because the dash pattern, 4 on and 4 off, repeats after 8; the
    // step from 7 to 0 therefore shows no jump.
    m_marchingPhase = (m_marchingPhase + 1) % 8;
    if (hasSelection())
        viewport()->update();
}

// The shown picture replaces the real one only at the same size, because paintEvent() takes its
// measures from m_picture. The pointer returned leads to a member, so it holds only until that
// member changes.
const QImage* PictureView::displayImage()
{
    const QImage* source =
        !m_shown.isNull() && m_shown.size() == m_picture.size() ? &m_shown : &m_picture;
    if (!m_bspline || m_zoom == 100)
        return source;
    const QSize size(ViewMath::zoomedLength(source->width(), m_zoom),
                     ViewMath::zoomedLength(source->height(), m_zoom));
    // At 150 percent, 4000 x 3000 becomes 6000 x 4500, or 27 million pixels, which is over the
    // limit; paintEvent() then scales the source while drawing.
    if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxScaledPixels)
        return source;
    // The source's cache key is part of the test, so changing between the real and the shown
    // picture makes a new copy too.
    if (m_scaled.isNull() || m_scaledKey != source->cacheKey() || m_scaledZoom != m_zoom) {
        m_scaled = PixelOps::resample(*source, size, PixelOps::ResampleFilter::BSpline);
        m_scaledKey = source->cacheKey();
        m_scaledZoom = m_zoom;
    }
    return m_scaled.isNull() ? source : &m_scaled;
}

// Affects the display alone: saving and undo go on working with m_picture.
void PictureView::setShownPicture(const QImage& picture)
{
    m_shown = picture;
    viewport()->update();
}

void PictureView::clearShownPicture()
{
    if (m_shown.isNull())
        return;
    m_shown = QImage();
    viewport()->update();
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    // The whole zoomed picture in viewport coordinates: scrolled 300 to the right, its left edge
    // is at -300.
    const QRect target(-offsetX(), -offsetY(), ViewMath::zoomedLength(m_picture.width(), m_zoom),
                       ViewMath::zoomedLength(m_picture.height(), m_zoom));

    // Background around the picture only, so the picture is painted once.
    QRegion background(exposed);
    background -= target;
    for (const QRect& r : background)
        painter.fillRect(r, m_background);

    if (!m_picture.isNull() && !target.isEmpty()) {
        const QImage* shown = displayImage();
        // Equal sizes mean no scaling is left to do, so just the exposed part is copied. With the
        // target at -300, viewport column 50 comes from image column 350.
        if (shown->size() == target.size()) {
            const QRect part = exposed & target;
            painter.drawImage(part.topLeft(), *shown, part.translated(-target.topLeft()));
        } else {
            // Plain zoom shows whole picture pixels, as a pixel editor does; the smooth filter
            // is only used when asked for and the picture is too large to resample in advance.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, m_bspline);
            painter.setClipRect(exposed);
            painter.drawImage(target, *shown);
            painter.setClipping(false);
        }
    }

    if (!m_selectionOutline.isEmpty()) {
        painter.save();
        // Scaling applies to the path before the shift: at 200 percent and an offset of 30,
        // picture column 40 lands at 80 - 30 = 50. The cosmetic pens stay one pixel wide at any
        // zoom.
        painter.translate(target.topLeft());
        painter.scale(m_zoom / 100.0, m_zoom / 100.0);
        QPen white(Qt::white, 1);
        white.setCosmetic(true);
        painter.setPen(white);
        painter.drawPath(m_selectionOutline);
        // Black dashes go over the full white line, so white shows in the gaps and the outline
        // stands out on dark and light pictures.
        QPen ants(Qt::black, 1, Qt::CustomDashLine);
        ants.setCosmetic(true);
        ants.setDashPattern({4, 4});
        ants.setDashOffset(m_marchingPhase);
        painter.setPen(ants);
        painter.drawPath(m_selectionOutline);
        painter.restore();
    }

    if (!m_invertedLines.isEmpty()) {
        // With a black pen this mode inverts what is beneath: 0x20 becomes 0xDF. The lines
        // therefore come last, over the finished picture, and a pixel where two of them cross is
        // inverted twice.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.setPen(QPen(Qt::black, 1));
        for (const QLine& line : std::as_const(m_invertedLines)) {
            const QList<QPoint> pixels = ViewMath::linePixels(line.p1(), line.p2());
            painter.drawPoints(pixels.constData(), static_cast<int>(pixels.size()));
        }
    }
}

void PictureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_autoFit)
        fit();
    // Needed even if the zoom stayed the same, as ranges and page steps depend on the view's size.
    updateScrollRanges();
}

void PictureView::scrollContentsBy(int, int)
{
    // The lines were drawn on the window at their place; a scrolled window repaints them away.
    m_invertedLines.clear();
    // No pixels are moved; paintEvent() reads the new offsets and draws everything again.
    viewport()->update();
}

void PictureView::updateScrollRanges()
{
    // Setting a range can show or hide a bar, which resizes the viewport and leads back here
    // through resizeEvent(). The flag ends that loop.
    if (m_updatingRanges)
        return;
    m_updatingRanges = true;
    const QSize content(ViewMath::zoomedLength(m_picture.width(), m_zoom),
                        ViewMath::zoomedLength(m_picture.height(), m_zoom));
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Which bars are needed follows from the whole area the viewport can have: judged by the
    // viewport of the moment, bars shown for a large zoom would keep themselves on after
    // zooming back to a picture that fits.
    const QSize full = maximumViewportSize();
    // Only a bar that comes and goes takes space here; the full size already leaves out bars that
    // are always on.
    const int barWidth =
        verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? v->sizeHint().width() : 0;
    const int barHeight =
        horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? h->sizeHint().height() : 0;
    // One bar takes space from the other direction and can make the second necessary. With 400 x
    // 300 available, bars of 16 and content of 390 x 350, the height needs a bar; that leaves a
    // width of 384, less than 390, so both are needed.
    bool needH = content.width() > full.width();
    bool needV = content.height() > full.height();
    if (needH && !needV)
        needV = content.height() > full.height() - barHeight;
    if (needV && !needH)
        needH = content.width() > full.width() - barWidth;
    const QSize view(full.width() - (needV ? barWidth : 0),
                     full.height() - (needH ? barHeight : 0));
    // A range of 0 to 0 makes Qt hide a bar that is shown as needed, and puts the offset back to
    // 0.
    h->setRange(0, needH ? ViewMath::maxOffset(content.width(), view.width()) : 0);
    h->setPageStep(qMax(1, view.width()));
    // About ten picture pixels at any zoom: 20 view pixels at 200 percent. Below 10 percent the
    // division gives 0, so at least 1 is used.
    h->setSingleStep(qMax(1, m_zoom / 10));
    v->setRange(0, needV ? ViewMath::maxOffset(content.height(), view.height()) : 0);
    v->setPageStep(qMax(1, view.height()));
    v->setSingleStep(qMax(1, m_zoom / 10));
    m_updatingRanges = false;
}
