#pragma once

#include <QImage>

#include <cstdlib>

// Pixels where some channel differs by more than a JPEG's error at a sharp colour edge.
inline int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + b.width() * b.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                 std::abs(qBlue(p) - qBlue(q)) > 40;
        }
    return n;
}
