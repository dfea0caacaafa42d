// lumisage-facefile: makes and opens face files from the command line.
//   lumisage-facefile encipher IN OUT.eff [REGIONS]   picture file -> ".eff" face file
//   lumisage-facefile decipher IN.eff OUT             face file -> its plain picture bytes
//   lumisage-facefile key LENGTH                      seed offset and key for a payload length
//   lumisage-facefile make PHOTO OUT.mff [--keep-photo] [--face N] [--shapes DIR] [--sheet PNG]
//       a face file made from a photograph the way the face expert's automatic path makes it:
//       the face found and fitted under the Oval shape, carved with its mask or kept whole with
//       its own hair taken away, the make-up regions proposed from its landmarks. Prints one
//       line: the faces found, the face used, its eye positions and the milliseconds taken.
#include "../common/PhotoFace.h"
#include "ExpertPictures.h"
#include "FaceFile.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FaceRegions.h"
#include "FormattingArea.h"
#include "ImageIO.h"
#include "KeepPhoto.h"

#include <QElapsedTimer>
#include <QPainter>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Returns the exit status 2, so a caller can end with "return usage();" and a wrong command line
// stays distinct from work that failed, which ends with 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: lumisage-facefile encipher IN OUT.eff [REGIONS]\n"
                 "       lumisage-facefile decipher IN.eff OUT\n"
                 "       lumisage-facefile key LENGTH\n"
                 "       lumisage-facefile make PHOTO OUT.mff [--keep-photo] [--face N] "
                 "[--shapes DIR] [--sheet PNG]\n"
                 "           --keep-photo  keep the photograph round the face, its own hair "
                 "taken away,\n"
                 "                         instead of carving it with the Oval mask\n"
                 "           --face N      the Nth face found, the largest first (default "
                 "1)\n"
                 "           --shapes DIR  the installation whose Shapes folder to use\n"
                 "           --sheet PNG   with --keep-photo, also the placed photograph, "
                 "what it was\n"
                 "                         found to be made of and the face side by side\n");
    return 2;
}

// Reports an open failure itself, so callers only have to return 1. In that case data is left as
// it was; an empty file counts as success and gives empty data.
bool readAll(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    data = file.readAll();
    return true;
}

int encipher(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3)
        return usage();
    QByteArray picture;
    if (!readAll(args[0], picture))
        return 1;
    // Zeroed first, so without a REGIONS argument the face file gets a record in which no region
    // is marked Defined.
    TRegionRecord record{};
    if (args.size() == 3) {
        QByteArray regions;
        if (!readAll(args[2], regions))
            return 1;
        // The copy below takes exactly kRegionRecordSize bytes, so a shorter file has to be turned
        // away here or memcpy would read past its end. A longer file is accepted and its remaining
        // bytes are ignored.
        if (regions.size() < kRegionRecordSize) {
            std::fprintf(stderr, "%s: a region record has %d bytes\n", qPrintable(args[2]),
                         kRegionRecordSize);
            return 1;
        }
        std::memcpy(&record, regions.constData(), kRegionRecordSize);
    }
    QString error;
    if (!WriteEnciphered(picture, &record, args[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    return 0;
}

int decipher(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    TRegionRecord record{};
    QByteArray picture;
    QString error;
    if (!ReadFaceFile(args[0], record, picture, &error)) {
        // An empty error text is taken to mean that the input is no face file at all; otherwise
        // the reader's own message is shown.
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[0]),
                     error.isEmpty() ? "not a face file (.mff or .eff)" : qPrintable(error));
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a short or
    // failed write leaves an existing OUT untouched. The commit has to come last and its result
    // counts as well.
    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size() || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}

int key(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    bool ok = false;
    const int length = args[0].toInt(&ok);
    // toInt() clears ok for text that is not a decimal number and for values outside the range of
    // int. A length of 0 is let through.
    if (!ok || length < 0)
        return usage();
    // The offset goes out in decimal on the first line, the key in hexadecimal on the second. The
    // temporary from toHex() lives until the whole printf statement ends, so its constData() stays
    // valid for the call.
    std::printf("%u\n%s\n", kFaceSeedOffset, FaceCipherKey(length).toHex().constData());
    return 0;
}

// Clears the whole region before anything else, so an outline of fewer than three points leaves it
// with Defined 0 and no stale points. An outline longer than kMaxPoints keeps its first kMaxPoints
// points.
void storeRegion(TRegionPolygon& region, const QPolygonF& points)
{
    std::memset(&region, 0, sizeof region);
    const int count = std::min<int>(int(points.size()), TRegionPolygon::kMaxPoints);
    if (count < 3)
        return;
    region.Defined = 1;
    region.Count = count;
    for (int i = 0; i < count; ++i) {
        // lround goes to the nearest whole pixel, halves away from zero: 12.5 becomes 13, where a
        // plain cast would give 12.
        region.Points[i].X = int32_t(std::lround(points[i].x()));
        region.Points[i].Y = int32_t(std::lround(points[i].y()));
    }
}

int make(QStringList args)
{
    QElapsedTimer clock;
    // Started before the options are parsed, so the time printed at the end also covers reading,
    // fitting, encoding and writing.
    clock.start();
    PhotoMakeOptions options;
#ifdef LUMISAGE_STAGE_DIR
    options.installDir = QStringLiteral(LUMISAGE_STAGE_DIR);
#else
    options.installDir = QCoreApplication::applicationDirPath();
#endif
    // The default installation folder has to be set before this call, which receives it in
    // options. The code below indexes files[0] and files[1] without a check, so it relies on a
    // successful parse having filled both.
    if (!ParsePhotoMakeOptions(args, {QStringLiteral("--keep-photo")}, options))
        return usage();
    const bool keep = options.flagsGiven.contains(QLatin1String("--keep-photo"));
    const int faceNumber = options.faceNumber;
    const QString& sheetPath = options.sheetPath;
    const QStringList& files = options.files;

    int faceCount = 0;
    const std::optional<PlacedFace> placed =
        PlacePhotoFace(files[0], faceNumber, options.installDir, &faceCount);
    if (!placed)
        return 1;
    QString error;

    QImage face;
    if (keep) {
        const KeepPhotoResult kept = KeepPhoto(placed->Picture, placed->Points, placed->Outside);
        if (!kept.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(kept.Error));
            return 1;
        }
        face = kept.Face;
        if (!sheetPath.isEmpty()) {
            // For checking by eye: the placed photograph, the covers found (hair red, skin
            // yellow, body blue, background grey) and the face made.
            const QSize size = face.size();
            // Three pictures of equal size side by side: for a face 200 pixels wide the sheet is
            // 600 wide and they start at x = 0, 200 and 400.
            QImage sheet(size.width() * 3, size.height(), QImage::Format_RGB32);
            QImage covers(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    // Each cover is read as one byte per pixel and must be at least as large as
                    // the face.
                    const int hair = kept.Segments.Hair.constScanLine(y)[x];
                    const int skin = kept.Segments.Skin.constScanLine(y)[x];
                    const int body = kept.Segments.Body.constScanLine(y)[x];
                    const int back = kept.Segments.Background.constScanLine(y)[x];
                    // Full hair gives (255, 0, 0), full skin (255, 255, 0) and full background
                    // (127, 127, 127). Covers may overlap at soft edges: hair 200 with skin 100
                    // sums to 300, which qRgb would cut to its low eight bits, 44, if min did not
                    // hold it at 255.
                    covers.setPixel(x, y,
                                    qRgb(std::min(255, hair + skin + back / 2),
                                         std::min(255, skin + back / 2),
                                         std::min(255, body + back / 2)));
                }
            QPainter painter(&sheet);
            painter.drawImage(0, 0, placed->Picture);
            painter.drawImage(size.width(), 0, covers);
            painter.drawImage(size.width() * 2, 0, face);
            // The painter is still in scope here, so it is ended by hand to finish the drawing
            // before the sheet is saved.
            painter.end();
            sheet.save(sheetPath);
        }
    } else {
        face = placed->Picture;
        const QImage mask = ReadPictureFile(ShapeMaskFile(options.installDir, 1), &error);
        if (mask.isNull()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // Changes face in place. QImage copies on write, so placed->Picture keeps its uncarved
        // pixels.
        ApplyCarvingMask(face, mask);
    }

    // The irises and the lips less the mouth opening, as "Find eyes and lips" proposes them.
    const ProposedRegions regions = ProposeRegions(face, placed->Points);
    // The regions come from the finished face but from the landmarks of the placed picture, so
    // neither branch above may shift or scale the face. Slots 0, 1 and 2 hold left eye, right eye
    // and lips.
    TRegionRecord record{};
    storeRegion(record.Regions[0], regions.LeftEye);
    storeRegion(record.Regions[1], regions.RightEye);
    storeRegion(record.Regions[2], regions.Lips);
    const QByteArray stream = ImageIO::encodeJpeg(face, 100, &error);
    // The order matters: the picture is written first, then the record goes into the file at the
    // same path. The || chain stops at the first failure, and error then holds the text for the
    // message below.
    if (stream.isEmpty() || !WriteFaceFile(&stream, files[1], &error) ||
        !WriteRegionRecord(files[1], record, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(files[1]), qPrintable(error));
        return 1;
    }
    // Taken from the placed points, so the printed eye positions are in the placed picture's
    // coordinates, not those of the original photograph.
    const FaceFeatures eyes = FeaturesFromLandmarks(placed->Points);
    std::printf("faces %d, face used %d, eyes %.1f,%.1f %.1f,%.1f, %lld ms\n", faceCount,
                faceNumber, eyes.LeftEye.x(), eyes.LeftEye.y(), eyes.RightEye.x(),
                eyes.RightEye.y(), static_cast<long long>(clock.elapsed()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before arguments() is called, and before make() asks for applicationDirPath().
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // Needs the check for an empty list above. Taking the command off the list makes args[0] the
    // first operand in each handler.
    const QString command = args.takeFirst();
    if (command == QLatin1String("encipher"))
        return encipher(args);
    if (command == QLatin1String("decipher"))
        return decipher(args);
    if (command == QLatin1String("key"))
        return key(args);
    if (command == QLatin1String("make"))
        return make(args);
    return usage();
}
