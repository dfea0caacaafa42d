/*
 * Draws an image in a widget, stretched or unscaled, with one colour left out on request. Most
 * setters just record their value and ask for a repaint. The masked image is made in
 * maskedPicture() when a paint or drawnPicture() needs it, and kept while the picture, colour and
 * edge alpha match. A new picture passes through pictureChanged(), which drops the masked image,
 * so one made ahead can only be stored after that.
 */
#include "PictureControl.h"

#include "HairCompositor.h"

#include <QPainter>

PictureControl::PictureControl(QWidget* parent) : QWidget(parent)
{
    // Whatever the picture leaves out shows what lies beneath, so the control never fills its
    // own background.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void PictureControl::setPicture(const QImage& picture)
{
    m_picture = picture;
    pictureChanged();
}

void PictureControl::setPicture(const QImage& picture, const QImage& masked)
{
    // Has to come first, since it clears the masked image stored below. If the sizes differ, the
    // next transparent paint makes its own.
    setPicture(picture);
    if (masked.isNull() || masked.size() != picture.size())
        return;
    if (const std::optional<QRgb> key = transparentColor()) {
        m_masked = masked;
        m_maskedKey = m_picture.cacheKey();
        // 0 means no edge alpha, as in maskedPicture(); with one in use the keys differ and the
        // image is made anew.
        m_maskedAlphaKey = 0;
        m_maskedColour = *key;
    }
}

void PictureControl::pictureChanged()
{
    m_masked = QImage();
    m_maskedKey = 0;
    // An empty picture leaves the control at its present size.
    if (m_autoSize && !m_picture.isNull())
        resize(m_picture.size());
    updateGeometry();
    update();
}

void PictureControl::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void PictureControl::setSmooth(bool on)
{
    m_smooth = on;
    update();
}

void PictureControl::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !m_picture.isNull())
        resize(m_picture.size());
}

void PictureControl::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void PictureControl::setTransparentColor(QRgb colour)
{
    // Alpha is forced to 255 here and for the corner pixel, so colours compare by red, green and
    // blue: 0x0000FF00 becomes 0xFF00FF00.
    m_transparentColour = colour | 0xFF000000u;
    update();
}

void PictureControl::resetTransparentColor()
{
    m_transparentColour.reset();
    update();
}

std::optional<QRgb> PictureControl::transparentColor() const
{
    if (m_transparentColour)
        return m_transparentColour;
    if (m_picture.isNull())
        return std::nullopt;
    return m_picture.pixel(0, m_picture.height() - 1) | 0xFF000000u;
}

void PictureControl::setEdgeAlpha(const QImage& alpha)
{
    m_edgeAlpha = alpha.isNull() ? QImage() : alpha.convertToFormat(QImage::Format_Alpha8);
    update();
}

bool PictureControl::usesEdgeAlpha() const
{
    return m_transparent && !m_edgeAlpha.isNull() && m_edgeAlpha.size() == m_picture.size();
}

QImage PictureControl::drawnPicture() const
{
    return m_transparent ? maskedPicture() : m_picture;
}

QSize PictureControl::sizeHint() const
{
    return m_picture.isNull() ? QSize(0, 0) : m_picture.size();
}

const QImage& PictureControl::maskedPicture() const
{
    const std::optional<QRgb> key = transparentColor();
    if (!key)
        return m_picture;
    const bool edge = usesEdgeAlpha();
    // An edge alpha that is not in use counts as 0, so exchanging it does not make the masked
    // image again.
    const qint64 alphaKey = edge ? m_edgeAlpha.cacheKey() : 0;
    // Editing an image's pixels changes its cache key, so an edited picture no longer matches.
    if (!m_masked.isNull() && m_maskedKey == m_picture.cacheKey() && m_maskedColour == *key &&
        m_maskedAlphaKey == alphaKey)
        return m_masked;
    m_masked = maskPicture(m_picture, *key, edge ? m_edgeAlpha : QImage());
    m_maskedKey = m_picture.cacheKey();
    m_maskedAlphaKey = alphaKey;
    m_maskedColour = *key;
    return m_masked;
}

QImage PictureControl::maskPicture(const QImage& picture, QRgb transparent, const QImage& edgeAlpha)
{
    return HairCompositor::MaskKeyed(picture, transparent, edgeAlpha);
}

void PictureControl::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QImage& shown = m_transparent ? maskedPicture() : m_picture;
    // Stretching repeats or drops whole pixels unless smooth scaling was asked for, so the
    // transparent colour keeps clean edges.
    if (m_stretch)
        HairCompositor::LayHair(painter, rect(), shown, m_smooth);
    else
        painter.drawImage(0, 0, shown);
}
