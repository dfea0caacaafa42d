/*
 * Makes flat or seeded-noise RGB32 images and checks pixels, so that a failed comparison shows
 * decimal channels.
 */
#pragma once

// Small pictures for the pixel operations' tests, and a comparison of pixels that prints them.

#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QTest>

namespace PixelTestPictures {

inline QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One generator fills the picture row by row, so a seed repeats its picture only while the loop
// order stays.
inline QImage noise(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

// The size of a sets the loops, so b must be at least as large.
inline int countDifferent(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

inline QString rgbText(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// Alpha is not in the text, so pixels differing only there compare equal.
#define COMPARE_RGB(actual, expected) QCOMPARE(rgbText(actual), rgbText(expected))

} // namespace PixelTestPictures
