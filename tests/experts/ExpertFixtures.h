#pragma once

#include "TestContext.h"

#include <QColor>
#include <QImage>
#include <QString>

// Small shape pictures and photographs made by the tests themselves in a temporary install
// directory.
namespace ExpertFixtures {

inline QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A template: white (its bottom-left colour, so it is left out when drawn) with a black
// outline and a marker pixel at (1, 1) telling the shapes apart.
inline QImage templatePicture(QSize size, int marker)
{
    QImage image = filled(size, Qt::white);
    for (int x = 0; x < size.width(); ++x) {
        image.setPixel(x, 0, qRgb(0, 0, 0));
        image.setPixel(x, size.height() - 2, qRgb(0, 0, 0));
    }
    image.setPixel(1, 1, qRgb(marker, 0, 0));
    return image;
}

// A mask whose left half has its bottom-left colour (the photograph shows through there) and
// whose right half is mid grey (it replaces the photograph).
inline QImage maskPicture(QSize size)
{
    QImage image = filled(size, QColor(128, 128, 128));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(10, 20, 30));
    return image;
}

inline const char* shapeName(int number)
{
    static const char* const names[] = {"Oval", "Wide", "Long", "Rect", "Try"};
    return names[number - 1];
}

inline bool writeShape(TestContext& t, int number, QSize templateSize, QSize maskSize)
{
    t.makeDir(QStringLiteral("Shapes"));
    const QString name = QString::fromLatin1(shapeName(number));
    return templatePicture(templateSize, 40 * number)
               .save(t.path(QStringLiteral("Shapes/Shape") + name + QStringLiteral(".bmp")),
                     "BMP") &&
           maskPicture(maskSize).save(
               t.path(QStringLiteral("Shapes/MaskGray") + name + QStringLiteral(".bmp")), "BMP");
}

inline bool writeAllShapes(TestContext& t, QSize size = QSize(228, 314))
{
    for (int n = 1; n <= 5; ++n) {
        if (!writeShape(t, n, size, size))
            return false;
    }
    return true;
}

// A photograph with four coloured quarters, saved losslessly.
inline QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= size.width() / 2;
            const bool bottom = y >= size.height() / 2;
            image.setPixel(x, y,
                           right ? (bottom ? qRgb(0, 0, 200) : qRgb(0, 200, 0))
                                 : (bottom ? qRgb(200, 200, 0) : qRgb(200, 0, 0)));
        }
    return image;
}

} // namespace ExpertFixtures
