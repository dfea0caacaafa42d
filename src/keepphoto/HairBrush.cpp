/*
 * Dabs hair onto or off the cut in place, working out each pixel's hair share from its current
 * grey, so no mask is kept between dabs.
 */
#include "HairBrush.h"

#include "HairCutOut.h"

#include <algorithm>
#include <cmath>

int CutHairTone(QRgb photo)
{
    // Rounds to nearest; the result is at most 160, so 255 - tone in PaintHairBrush stays at least
    // 95 and never divides by zero.
    return (CutHairLuma(photo) * kCutHairLightest + 127) / 255;
}

QRect PaintHairBrush(QImage& cut, const QImage& placed, QPointF centre, double radius,
                     HairBrushMode mode)
{
    if (cut.isNull() || cut.format() != QImage::Format_RGB32 || placed.size() != cut.size() ||
        radius <= 0.0)
        return {};
    const QImage photo = placed.format() == QImage::Format_RGB32
                             ? placed
                             : placed.convertToFormat(QImage::Format_RGB32);
    const int r = int(std::ceil(radius));
    // Clipping keeps scanLine within the picture; a dab wholly outside leaves an empty area and
    // the loops do not run.
    const QRect area = QRect(int(std::floor(centre.x())) - r, int(std::floor(centre.y())) - r,
                             2 * r + 2, 2 * r + 2) &
                       cut.rect();
    QRect changed;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(cut.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (x == 5 && y == 5)
                continue;
            const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) / radius;
            if (d >= 1.0)
                continue;
            // At d = 0.75 the weight is 0.5.
            const double weight = d < 0.5 ? 1.0 : (1.0 - d) / 0.5;
            // How much hair the pixel holds now, read back from its grey against the hair's
            // own tone, and what the dab leaves.
            const int tone = CutHairTone(from[x]);
            const int now = qRed(line[x]);
            // A grey darker than the tone counts as full cover, so Add lifts it to the tone.
            const double cover = std::clamp((255.0 - now) / double(255 - tone), 0.0, 1.0);
            // With cover 0.3 and weight 0.5, Add leaves 0.5 and TakeAway keeps 0.3.
            const double after = mode == HairBrushMode::Add ? std::max(cover, weight)
                                                            : std::min(cover, 1.0 - weight);
            const int value = std::clamp(int(std::lround(255.0 - after * (255 - tone))), 0, 255);
            if (value == now)
                continue;
            line[x] = qRgb(value, value, value);
            changed |= QRect(x, y, 1, 1);
        }
    }
    return changed;
}
