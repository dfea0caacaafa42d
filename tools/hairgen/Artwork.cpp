#include "Artwork.h"

#include "HairRender.h"
#include "OvalHead.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>

namespace Hair {

namespace {

// A portrait for the artwork: a smooth skin-coloured head and shoulders with a hairstyle in
// warm brown over it, on a transparent background, in picture coordinates of the Oval head.
QImage portrait()
{
    Style style;
    style.part = -0.35;
    style.volumeTop = 12;
    style.volumeSide = 14;
    style.length = 288;
    style.backLength = 288;
    style.flare = 14;
    style.layers = 0.4;
    style.waveAmp = 4;
    style.waveLength = 34;
    style.shade = 70;
    // The blending loop below walks this picture by the size of the portrait and reads its rows as
    // QRgb, so it has to be a 32-bit image at least that large.
    const QImage hair = render(style, 7);

    QImage out(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient skin(QPointF(100, OvalHead::kEyeY + 2), 120);
    skin.setColorAt(0, QColor(250, 222, 200));
    skin.setColorAt(1, QColor(222, 176, 146));
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin);
    painter.drawPath(OvalHead::headOutline(OvalHead::FaceShape::Oval));
    painter.drawPath(OvalHead::neck());
    // The neck is already painted in skin colour. Taking it out of the shoulder shape keeps the
    // clothing from covering it.
    QPainterPath shoulders = OvalHead::neckAndShoulders().subtracted(OvalHead::neck());
    painter.setBrush(QColor(122, 62, 84));
    painter.drawPath(shoulders);
    // Closed eyes and a smile are enough at icon size.
    painter.setPen(QPen(QColor(120, 70, 60), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, counted anticlockwise from the right. From 200 degrees
    // over 140 more, the arc runs along the bottom of the ellipse and sags like a closed lid. The
    // mouth uses the same angles for its smile.
    painter.drawArc(QRectF(OvalHead::kLeftEyeX - 10, OvalHead::kEyeY - 6, 20, 12), 200 * 16,
                    140 * 16);
    painter.drawArc(QRectF(OvalHead::kRightEyeX - 10, OvalHead::kEyeY - 6, 20, 12), 200 * 16,
                    140 * 16);
    painter.setPen(QPen(QColor(196, 70, 84), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(OvalHead::kCentreX - 18, OvalHead::kMouthY - 14, 36, 20), 200 * 16,
                    140 * 16);
    // The painter must be finished before the loop below writes to the pixels directly.
    painter.end();

    // The hair: dark where the picture is dark, in a warm brown, over the portrait.
    for (int y = 0; y < out.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(hair.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int g = qGreen(in[x]);
            // The green channel alone decides how much hair covers a pixel: 255 gives none, 195
            // gives half, and 135 or darker covers fully.
            const double cover = std::clamp((255.0 - g) / 120.0, 0.0, 1.0);
            if (cover <= 0)
                continue;
            // Turns the grey of the render into brown by raising red most and blue least. A grey
            // of 100 becomes (170, 138, 112).
            const int r = std::min(255, g + 70);
            const int gr = std::min(255, g + 38);
            const int b = std::min(255, g + 12);
            const QColor under = QColor::fromRgba(line[x]);
            const double a = under.alphaF();
            // The usual rule for laying one partly transparent colour over another. Over an opaque
            // pixel the result stays opaque, and over an empty one it equals the coverage.
            const double outA = cover + a * (1 - cover);
            auto mix = [&](int top, int bottom) {
                // Dividing by the resulting opacity gives the plain colour. qPremultiply then
                // multiplies it back in, as the format of the portrait requires.
                return int((top * cover + bottom * a * (1 - cover)) / std::max(outA, 1e-6));
            };
            line[x] = qPremultiply(qRgba(mix(r, under.red()), mix(gr, under.green()),
                                         mix(b, under.blue()), int(outA * 255)));
        }
    }
    return out;
}

// The icon, the portrait on a rounded, softly lit tile, painted in a 256 x 256 square: the tile
// with its outline, then the portrait cut to the tile.
QPainterPath roundedTile()
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(6, 6, 244, 244), 44, 44);
    return rounded;
}

void paintTile(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(255, 236, 214));
    tile.setColorAt(1, QColor(232, 176, 132));
    painter.setPen(QPen(QColor(150, 92, 60), 6));
    painter.setBrush(tile);
    painter.drawPath(roundedTile());
}

void paintPortrait(QPainter& painter, const QImage& face)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(roundedTile());
    // Head and shoulders fill the tile, crown at the top.
    const QRectF below(0, OvalHead::kSkullTopY - 30, OvalHead::kWidth,
                       OvalHead::kHeight - (OvalHead::kSkullTopY - 30));
    painter.drawImage(QRectF(20, 6, 216, 216.0 * below.height() / below.width()), face, below);
    painter.restore();
}

void paintIcon(QPainter& painter, const QImage& face)
{
    paintTile(painter);
    paintPortrait(painter, face);
}

QImage iconPicture(const QImage& face, int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.scale(size / 256.0, size / 256.0);
    paintIcon(painter, face);
    return icon;
}

} // namespace

bool drawArtwork(const QString& folder)
{
    const QDir dir(folder);
    const QImage face = portrait();

    const QImage icon = iconPicture(face, 256);

    // The banner: the portrait's head on the left, the name and what the program does beside it.
    QImage banner(310, 50, QImage::Format_ARGB32_Premultiplied);
    banner.fill(Qt::transparent);
    {
        QPainter painter(&banner);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF source(20, OvalHead::kSkullTopY - 20, 188, 168);
        painter.drawImage(QRectF(4, 0, 56, 50), face, source);
        QFont title(QStringLiteral("DejaVu Serif"));
        title.setPixelSize(30);
        title.setBold(true);
        QPainterPath name;
        name.addText(70, 32, title, QStringLiteral("Lumisage"));
        QLinearGradient ink(0, 6, 0, 34);
        ink.setColorAt(0, QColor(150, 84, 44));
        ink.setColorAt(1, QColor(96, 46, 24));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPath(name);
        QFont tagline(QStringLiteral("DejaVu Sans"));
        tagline.setPixelSize(11);
        painter.setFont(tagline);
        painter.setPen(QColor(120, 88, 70));
        painter.drawText(QRectF(72, 34, 236, 14), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Try hairstyles and make-up on any face"));
    }
    return icon.save(dir.filePath(QStringLiteral("Lumisage.png"))) &&
           banner.save(dir.filePath(QStringLiteral("Banner.png")));
}

bool drawThemeIcons(const QString& root, const QString& name)
{
    const QImage face = portrait();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) ||
            !iconPicture(face, size)
                 .save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
            return false;
    }
    // The scalable one: the tile and its outline as paths, the portrait as a picture, which a
    // desktop scales as it needs.
    const QString folder = root + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Lumisage"));
    svg.setDescription(QStringLiteral("The icon of Lumisage"));
    // An SVG of the generator's has no clipping: the portrait goes in already cut to the tile,
    // at twice the largest size a theme asks for.
    QImage portraitLayer(512, 512, QImage::Format_ARGB32_Premultiplied);
    portraitLayer.fill(Qt::transparent);
    {
        QPainter layer(&portraitLayer);
        layer.scale(2, 2);
        paintPortrait(layer, face);
    }
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    paintTile(painter);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, 256, 256), portraitLayer);
    if (!painter.end())
        return false;
    // The generator gives the size in millimetres; an icon theme's is in pixels.
    QFile file(svg.fileName());
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QRegularExpression(QStringLiteral("width=\"[0-9.]+mm\" height=\"[0-9.]+mm\"")),
                 QStringLiteral("width=\"256\" height=\"256\""));
    const QByteArray bytes = text.toUtf8();
    return file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace Hair
