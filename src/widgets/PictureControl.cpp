#include "PictureControl.h"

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
    setPicture(picture);
    if (masked.isNull() || masked.size() != picture.size())
        return;
    if (const std::optional<QRgb> key = transparentColor()) {
        m_masked = masked;
        m_maskedKey = m_picture.cacheKey();
        m_maskedAlphaKey = 0;
        m_maskedColour = *key;
    }
}

void PictureControl::pictureChanged()
{
    m_masked = QImage();
    m_maskedKey = 0;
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
    const qint64 alphaKey = edge ? m_edgeAlpha.cacheKey() : 0;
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
    if (picture.isNull())
        return picture;
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    // The colours are read from the picture itself where its pixels are those of the drawn
    // picture but for the alpha byte, which is ignored; otherwise from a converted copy.
    const QImage source =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : masked.copy();
    const QImage alphaPicture = edgeAlpha.isNull() || edgeAlpha.size() != picture.size()
                                    ? QImage()
                                    : edgeAlpha.convertToFormat(QImage::Format_Alpha8);
    const QRgb opaqueKey = transparent | 0xFF000000u;
    const int width = masked.width();
    const int height = masked.height();
    if (alphaPicture.isNull()) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = (in[x] | 0xFF000000u) == opaqueKey ? 0 : line[x];
        }
        return masked;
    }
    auto isKey = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(source.constScanLine(y))[x] | 0xFF000000u) ==
               opaqueKey;
    };
    // A left-out pixel that the edge alpha fades in takes the colour of the picture beside it:
    // the pixels that are not left out two around, the nearer weighing more. With none of
    // them (a pale tint can turn a whole stretch of hair into the left-out colour) it stays
    // left out, as it is without the edge alpha.
    auto colourBeside = [&](int x, int y) -> std::optional<QRgb> {
        double red = 0, green = 0, blue = 0, weight = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int xx = x + dx;
                const int yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= width || yy >= height || isKey(xx, yy))
                    continue;
                const QRgb c = reinterpret_cast<const QRgb*>(source.constScanLine(yy))[xx];
                const double w = 1.0 / (dx * dx + dy * dy);
                red += w * qRed(c);
                green += w * qGreen(c);
                blue += w * qBlue(c);
                weight += w;
            }
        if (weight == 0)
            return std::nullopt;
        return qRgb(int(red / weight + 0.5), int(green / weight + 0.5), int(blue / weight + 0.5)) &
               RGB_MASK;
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const uchar* alpha = alphaPicture.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if ((in[x] | 0xFF000000u) == opaqueKey) {
                const std::optional<QRgb> beside =
                    alpha[x] > 0 ? colourBeside(x, y) : std::optional<QRgb>();
                line[x] = beside ? *beside | (QRgb(alpha[x]) << 24) : 0;
            } else {
                line[x] = (line[x] & RGB_MASK) | (QRgb(alpha[x]) << 24);
            }
        }
    }
    return masked;
}

void PictureControl::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QImage& shown = m_transparent ? maskedPicture() : m_picture;
    // Stretching repeats or drops whole pixels, so the transparent colour keeps clean edges.
    if (m_stretch)
        painter.drawImage(rect(), shown);
    else
        painter.drawImage(0, 0, shown);
}
