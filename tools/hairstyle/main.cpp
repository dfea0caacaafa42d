// lumisage-hairstyle: makes hairstyle pictures from the command line.
//   lumisage-hairstyle make PHOTO OUT.jpg [--face N] [--shapes DIR] [--sheet PNG]
//       a hairstyle picture cut out of a photograph the way the hairstyle expert's "Cut out the
//       hair" makes it: the face found and fitted under the Oval shape, only its hair kept.
//       Prints one line: the face used, the hair pixels and the milliseconds taken.
#include "../common/PhotoFace.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FormattingArea.h"
#include "HairCompositor.h"
#include "HairCutOut.h"
#include "ImageIO.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStringList>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: lumisage-hairstyle make PHOTO OUT.jpg [--face N] [--shapes DIR] "
                 "[--sheet PNG]\n"
                 "           --face N      the Nth face found, the largest first (default 1)\n"
                 "           --shapes DIR  the installation whose Shapes folder to use\n"
                 "           --sheet PNG   also the placed photograph, the hairstyle and the\n"
                 "                         hairstyle laid over the photograph side by side\n");
    return 2;
}

int make(QStringList args)
{
    QElapsedTimer clock;
    clock.start();
    PhotoMakeOptions options;
#ifdef LUMISAGE_STAGE_DIR
    options.installDir = QStringLiteral(LUMISAGE_STAGE_DIR);
#else
    options.installDir = QCoreApplication::applicationDirPath();
#endif
    if (!ParsePhotoMakeOptions(args, {}, options))
        return usage();
    const int faceNumber = options.faceNumber;
    const QString& sheetPath = options.sheetPath;
    const QStringList& files = options.files;

    int faceCount = 0;
    const std::optional<PlacedFace> placed =
        PlacePhotoFace(files[0], faceNumber, options.installDir, &faceCount);
    if (!placed)
        return 1;
    QString error;
    const HairCutOutResult cut = CutOutHair(placed->Picture, placed->Points, placed->Outside);
    if (!cut.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(cut.Error));
        return 1;
    }
    if (!ImageIO::writeJpeg(cut.Picture, files[1], 90, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(files[1]), qPrintable(error));
        return 1;
    }
    const qint64 elapsed = clock.elapsed();
    if (!sheetPath.isEmpty()) {
        // For checking by eye: the placed photograph, the hairstyle as saved, and the saved
        // file in the keyed look over the photograph, where it should sit on its own hair.
        const QImage saved = ReadPictureFile(files[1], &error);
        const QSize size = cut.Picture.size();
        QImage sheet(size.width() * 3, size.height(), QImage::Format_RGB32);
        QPainter painter(&sheet);
        painter.drawImage(0, 0, placed->Picture);
        painter.drawImage(size.width(), 0, saved);
        painter.end();
        const QImage over = HairCompositor::ComposeHair(
            placed->Picture, HairCompositor::DrawnHair(saved, HairCompositor::Look{}),
            QRectF(QPointF(0, 0), size), false);
        painter.begin(&sheet);
        painter.drawImage(size.width() * 2, 0, over);
        painter.end();
        sheet.save(sheetPath);
    }
    std::printf("face used %d of %d, hair pixels %d, %lld ms\n", faceNumber, faceCount,
                cut.HairPixels, static_cast<long long>(elapsed));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("make"))
        return make(args);
    return usage();
}
