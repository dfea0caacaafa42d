// lumisage-shapes OUTDIR: writes the five face-shape templates "Shape<Name>.bmp", their
// carving masks "MaskGray<Name>.bmp" (228 x 314, 24-bit) and beside them "Shape<Name>.txt", where
// the shape expects the eyes and the mouth (the face expert fits photographs by them).
//
// A template is a dark outline of head, neck and shoulders on white; the face expert draws it
// with the colour of its bottom-left pixel transparent, so only the outline shows over the
// photograph. A mask is the same silhouette filled with grey on white; grey is its bottom-left
// pixel, so the carve lets the photograph show through exactly inside the outline.
#include "OvalHead.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

const QColor kTemplateBackground(255, 255, 255);
const QColor kOutline(34, 34, 40);
const QColor kMaskKey(128, 128, 128);
const QColor kMaskOutside(255, 255, 255);

QImage drawTemplate(OvalHead::FaceShape shape)
{
    QImage image(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_RGB32);
    image.fill(kTemplateBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline must not run along the picture's left, right and bottom edges, where the
    // shoulders leave the picture: the bottom-left pixel has to stay background.
    painter.setClipRect(QRectF(2, 0, OvalHead::kWidth - 4, OvalHead::kHeight - 2));
    painter.setPen(QPen(kOutline, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(OvalHead::silhouette(shape));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage drawMask(OvalHead::FaceShape shape)
{
    QImage image(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_RGB32);
    image.fill(kMaskOutside);
    QPainter painter(&image);
    // No antialiasing: every pixel is either the key colour or white, so the carve leaves no
    // grey seam around the face.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMaskKey);
    painter.drawPath(OvalHead::silhouette(shape));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

bool save(const QImage& image, const QString& path)
{
    if (!image.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool saveFeatures(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    const QString text =
        QStringLiteral("# Where this face shape expects the eyes and the mouth: their centres in "
                       "face picture\n# coordinates (228 x 314; pixel x, y covers x..x+1, "
                       "y..y+1).\nleft-eye = %1 %2\nright-eye = %3 %4\nmouth = %5 %6\n")
            .arg(OvalHead::kLeftEyeX)
            .arg(OvalHead::kEyeY)
            .arg(OvalHead::kRightEyeX)
            .arg(OvalHead::kEyeY)
            .arg(OvalHead::kCentreX)
            .arg(OvalHead::kMouthY);
    return file.write(text.toUtf8()) > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumisage-shapes OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    using OvalHead::FaceShape;
    for (FaceShape shape :
         {FaceShape::Oval, FaceShape::Wide, FaceShape::Long, FaceShape::Rect, FaceShape::Try}) {
        const QString name = QString::fromLatin1(OvalHead::shapeName(shape));
        if (!save(drawTemplate(shape), out.filePath(QStringLiteral("Shape%1.bmp").arg(name))) ||
            !save(drawMask(shape), out.filePath(QStringLiteral("MaskGray%1.bmp").arg(name))) ||
            !saveFeatures(out.filePath(QStringLiteral("Shape%1.txt").arg(name))))
            return 1;
    }
    return 0;
}
