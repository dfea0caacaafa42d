// Rotation by whole degrees. Quarter turns move pixels exactly; other angles map every pixel
// of the grown picture back into the source, either to the pixel it lands in (no
// antialiasing) or blending the four pixels around it, with white beyond the source's edges so
// that the turned picture's border is smoothed into the background as well.
#include "PixelOps.h"

#include "OpsCommon.h"
#include "Parallel.h"

#include <cmath>
#include <numbers>

namespace PixelOps {

using namespace detail;

namespace {

// Quarter turns counter-clockwise on screen, 1..3.
QImage quarterTurn(const QImage& src, int quarters)
{
    const int w = src.width();
    const int h = src.height();
    const bool swap = quarters != 2;
    QImage dst(swap ? h : w, swap ? w : h, src.format());
    if (dst.isNull())
        return {};
    const int dw = dst.width();
    forRows(dst.height(), static_cast<long long>(w) * h, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
            for (int x = 0; x < dw; ++x) {
                int sx;
                int sy;
                if (quarters == 1) { // the top-right corner comes to the top-left
                    sx = w - 1 - y;
                    sy = x;
                } else if (quarters == 2) {
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                } else { // the top-left corner comes to the top-right
                    sx = y;
                    sy = h - 1 - x;
                }
                out[x] = reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx];
            }
        }
    });
    return dst;
}

// Mix of A and B with weight F / 256 for B, all four channels at once.
inline QRgb mix(QRgb a, QRgb b, uint f)
{
    const uint g = 256 - f;
    const uint rb =
        (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f + 0x00800080u) >> 8) & 0x00ff00ffu;
    const uint ag =
        ((((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f + 0x00800080u) >> 8) &
        0x00ff00ffu;
    return rb | (ag << 8);
}

} // namespace

QImage rotate(const QImage& image, int degrees, bool antialias)
{
    if (image.isNull())
        return {};
    QImage src = image;
    if (!toWorkingFormat(src))
        return {};
    int turn = degrees % 360;
    if (turn < 0)
        turn += 360;
    if (turn == 0)
        return src;
    if (turn % 90 == 0)
        return quarterTurn(src, turn / 90);

    const double theta = turn * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const int w = src.width();
    const int h = src.height();
    const double grownW = w * std::abs(c) + h * std::abs(s);
    const double grownH = w * std::abs(s) + h * std::abs(c);
    const int dw = std::max(1, static_cast<int>(std::ceil(grownW - 1e-6)));
    const int dh = std::max(1, static_cast<int>(std::ceil(grownH - 1e-6)));
    QImage dst(dw, dh, src.format());
    if (dst.isNull())
        return {};

    // Counter-clockwise on screen (y pointing down): an output point at (dx, dy) from the
    // centre comes from (dx cos - dy sin, dx sin + dy cos) in the source.
    const QRgb* pixels = reinterpret_cast<const QRgb*>(src.constBits());
    const qsizetype stride = src.bytesPerLine() / 4;
    auto at = [&](int x, int y) -> QRgb {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return kOpaqueWhite;
        return pixels[y * stride + x];
    };
    // Source positions advance by (cos, sin) per output pixel; they are carried in fixed point
    // with 32 fraction bits, where an arithmetic shift is the floor also left of the picture.
    constexpr double kOne = 4294967296.0;
    const qint64 stepU = std::llround(c * kOne);
    const qint64 stepV = std::llround(s * kOne);
    forRows(dh, static_cast<long long>(dw) * dh * (antialias ? 2 : 1), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
            const double dy = y + 0.5 - dh / 2.0;
            const double dx0 = 0.5 - dw / 2.0;
            // With antialiasing the four pixels around a position are blended, measured from
            // their centres, hence the half-pixel shift.
            const double shift = antialias ? 0.5 : 0.0;
            qint64 u = std::llround((dx0 * c - dy * s + w / 2.0 - shift) * kOne);
            qint64 v = std::llround((dx0 * s + dy * c + h / 2.0 - shift) * kOne);
            for (int x = 0; x < dw; ++x, u += stepU, v += stepV) {
                const int x0 = static_cast<int>(u >> 32);
                const int y0 = static_cast<int>(v >> 32);
                if (!antialias) {
                    out[x] = at(x0, y0);
                    continue;
                }
                if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
                    out[x] = kOpaqueWhite;
                    continue;
                }
                const uint fx = static_cast<uint>((u >> 24) & 0xff);
                const uint fy = static_cast<uint>((v >> 24) & 0xff);
                QRgb p00, p10, p01, p11;
                if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
                    const QRgb* row = pixels + y0 * stride + x0;
                    p00 = row[0];
                    p10 = row[1];
                    p01 = row[stride];
                    p11 = row[stride + 1];
                } else {
                    p00 = at(x0, y0);
                    p10 = at(x0 + 1, y0);
                    p01 = at(x0, y0 + 1);
                    p11 = at(x0 + 1, y0 + 1);
                }
                out[x] = mix(mix(p00, p10, fx), mix(p01, p11, fx), fy);
            }
        }
    });
    return dst;
}

} // namespace PixelOps
