// lumisage-contactsheet [--natural] [--soft-edges] [--tint R,G,B] STAGEDIR OUTDIR: lays every
// hairstyle of the staged install directory over every model face through the program's own
// compositor and writes, per category and face, OUTDIR/<Category>-<Face>.png at the default
// tint (red 60, green 40, blue 20) and OUTDIR/<Category>-<Face>-copper.png at a light copper
// (red 110, green 50, blue 10), or with --tint one sheet OUTDIR/<Category>-<Face>-R-G-B.png at
// that tint; plus OUTDIR/<Category>-plain.png with the pictures as they are stored. The hair is
// drawn as the main window draws it: classic (threshold above 180, the colour of pixel (5, 5)
// left out, the tint added), with soft edges, or as natural hair in the tint's colour.
//
// lumisage-contactsheet --help-pictures STAGEDIR PLACED.png OUTDIR: draws the pictures of the
// help pages from the staged data (PLACED.png is the photograph of the default face as it lies
// under the face outline before carving).
#include "FaceFile.h"
#include "HairCompositor.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// A sheet is 6 * 228 = 1368 pixels wide; each cell is a picture of 314 rows with a caption strip
// of 16 rows below it.
const int kColumns = 6;
const int kCellWidth = 228;
const int kCellHeight = 314 + 16;

// Each channel lies in 0..255; main checks that range before it builds one from the command line.
struct Tint
{
    int red;
    int green;
    int blue;
};
constexpr Tint kDefaultTint{60, 40, 20};
constexpr Tint kCopperTint{110, 50, 10};

// How the hair is drawn: the main window's View menu.
HairCompositor::Mode gMode = HairCompositor::Mode::Keyed;

// The face with the hair over the whole face picture, where the main window first puts it.
QImage overlay(const QImage& face, const QImage& hairFile, Tint tint = kDefaultTint)
{
    // The mode comes from gMode, which main sets while it reads the options and before the first
    // sheet is drawn. The help pictures keep the Keyed default, because their branch in main
    // returns before the options are read.
    HairCompositor::Look look;
    look.mode = gMode;
    look.red = tint.red;
    look.green = tint.green;
    look.blue = tint.blue;
    // The face is measured again on each call, so a sheet measures the same face once for each
    // hairstyle.
    look.face = HairCompositor::MeasureFace(face);
    const QImage drawn =
        HairCompositor::DrawnHair(hairFile.convertToFormat(QImage::Format_RGB32), look);
    // The target rectangle has the hair picture's own size, so the hair is neither stretched nor
    // moved on the face.
    return HairCompositor::ComposeHair(face, drawn, QRectF(QPointF(0, 0), QSizeF(hairFile.size())),
                                       HairCompositor::ScalesSmoothly(gMode));
}

// With a null face the hair pictures are drawn as stored; otherwise the face is only read through
// the pointer and must outlive the call. False means that the sheet could not be saved, and the
// reason has then gone to standard error.
bool writeSheet(const QString& path, const QStringList& files, const QImage* face,
                Tint tint = kDefaultTint)
{
    // The division rounds up, so 13 files take (13 + 5) / 6 = 3 rows.
    const int rows = int((files.size() + kColumns - 1) / kColumns);
    // At least one row is kept, because an image of zero height is null and cannot be painted on.
    QImage sheet(kColumns * kCellWidth, std::max(1, rows) * kCellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QImage hair(files[i]);
        // Cells fill from left to right, then down: i = 8 is column 2 of row 1, at (456, 330).
        const QPoint at(int(i % kColumns) * kCellWidth, int(i / kColumns) * kCellHeight);
        painter.drawImage(at, face ? overlay(*face, hair, tint) : hair);
        painter.setPen(Qt::black);
        painter.drawText(QRect(at.x(), at.y() + 314, kCellWidth, 16), Qt::AlignCenter,
                         QFileInfo(files[i]).fileName());
    }
    // Painting has to be finished before the image is saved; without this the painter would stay
    // active until the function returns.
    painter.end();
    if (!sheet.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Gives a null image when the file cannot be read, which the caller has to check. A caller that
// needs the make-up regions passes its own record; otherwise they go into a scratch record that is
// dropped.
QImage faceOf(const QDir& stage, const QString& name, TRegionRecord* record = nullptr)
{
    TRegionRecord scratch{};
    QByteArray picture;
    if (!ReadFaceFile(stage.filePath(QStringLiteral("Faces/") + name), record ? *record : scratch,
                      picture))
        return {};
    return QImage::fromData(picture).convertToFormat(QImage::Format_RGB32);
}

// Numbers are padded to three digits, so category "Long" and number 3 name Long/003.jpg.
QImage hairOf(const QDir& stage, const char* category, int number)
{
    return QImage(stage.filePath(QStringLiteral("%1/%2.jpg")
                                     .arg(QLatin1String(category))
                                     .arg(number, 3, 10, QLatin1Char('0'))));
}

// Pictures side by side on white, each scaled by `scale`, with a gap between them.
QImage row(const QList<QImage>& pictures, double scale)
{
    const int gap = 8;
    // Starting at minus one gap cancels the gap added after the last picture: two pictures 64 wide
    // give -8 + 72 + 72 = 136, which is 64 + 8 + 64.
    int width = -gap;
    int height = 0;
    for (const QImage& p : pictures) {
        width += qRound(p.width() * scale) + gap;
        height = std::max(height, qRound(p.height() * scale));
    }
    // An empty list would leave the width at -8, so both sides are raised to at least 1 to get a
    // valid image.
    QImage out(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 0;
    for (const QImage& p : pictures) {
        // The size is rounded exactly as in the measuring loop above; a different rounding here
        // would let the pictures run past the computed width or leave a white edge.
        const QSize size(qRound(p.width() * scale), qRound(p.height() * scale));
        painter.drawImage(QRect(QPoint(x, 0), size), p);
        x += size.width() + gap;
    }
    return out;
}

// The template drawn as the face expert draws it: its bottom-left colour left out.
void drawTemplate(QImage& target, const QImage& shape)
{
    const QImage t = shape.convertToFormat(QImage::Format_RGB32);
    const QRgb key = t.pixel(0, t.height() - 1);
    // The template is laid on at (0, 0) without scaling, and the loops stop at the smaller of the
    // two sizes so that neither image is read or written outside its bounds.
    for (int y = 0; y < std::min(t.height(), target.height()); ++y)
        for (int x = 0; x < std::min(t.width(), target.width()); ++x)
            if (t.pixel(x, y) != key)
                target.setPixel(x, y, t.pixel(x, y));
}

// Adds the given amounts to the pixels inside the region's polygon and caps each channel at 255,
// so a green of 230 with 50 added becomes 255. Only that upper bound is held, so the amounts must
// not be negative.
void tintRegion(QImage& image, const TRegionPolygon& region, int dr, int dg, int db)
{
    QPolygon polygon;
    for (int i = 0; i < region.usableCount(); ++i)
        polygon << QPoint(region.Points[i].X, region.Points[i].Y);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // With the odd-even rule, a part that a self-crossing outline encloses twice counts as
            // outside and keeps its colour.
            if (!polygon.containsPoint(QPoint(x, y), Qt::OddEvenFill))
                continue;
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y,
                           qRgb(std::min(255, qRed(c) + dr), std::min(255, qGreen(c) + dg),
                                std::min(255, qBlue(c) + db)));
        }
    }
}

// Draws and saves five pictures in turn. The results are chained through ok, so after the first
// failed save the later ones are not attempted, and a single message at the end reports it.
bool helpPictures(const QDir& stage, const QString& placedPath, const QDir& out)
{
    TRegionRecord record{};
    // Only this face's regions are kept, because the make-up pictures further down are drawn on
    // it.
    const QImage vessa = faceOf(stage, QStringLiteral("Vessa.eff"), &record);
    const QImage grace = faceOf(stage, QStringLiteral("Grace.eff"));
    const QImage placed(placedPath);
    if (vessa.isNull() || grace.isNull() || placed.isNull()) {
        std::fprintf(stderr, "the model faces or the placed photograph are missing\n");
        return false;
    }
    bool ok =
        overlay(vessa, hairOf(stage, "Short", 0)).save(out.filePath(QStringLiteral("start.png")));
    ok = ok &&
         row({overlay(vessa, hairOf(stage, "Short", 0)), overlay(grace, hairOf(stage, "Medium", 0)),
              overlay(vessa, hairOf(stage, "Long", 3)), overlay(grace, hairOf(stage, "Char", 4)),
              overlay(grace, hairOf(stage, "Male", 1))},
             0.5)
             .save(out.filePath(QStringLiteral("categories.png")));

    // Make-up: the regions outlined, and the face with eye colour and lipstick.
    const QRect crop(50, 108, 128, 130);
    QImage outlined = vessa.copy();
    {
        // The enclosing block ends the painter before the outlined picture is cropped below.
        QPainter painter(&outlined);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255), 1));
        for (int r = 0; r < 3; ++r) {
            // Region points name pixels, while the painter's coordinates run along pixel borders.
            // The added 0.5 moves each corner to the middle of its pixel, so 90 becomes 90.5.
            QPolygonF polygon;
            for (int i = 0; i < record.Regions[r].usableCount(); ++i)
                polygon << QPointF(record.Regions[r].Points[i].X + 0.5,
                                   record.Regions[r].Points[i].Y + 0.5);
            painter.drawPolygon(polygon);
        }
    }
    QImage madeUp = vessa.copy();
    // Regions 0 and 1 get the same blue-green eye colour and region 2 the red of the lipstick.
    // They are tinted on a separate copy, so the white outlines do not show in the second picture.
    tintRegion(madeUp, record.Regions[0], 0, 50, 80);
    tintRegion(madeUp, record.Regions[1], 0, 50, 80);
    tintRegion(madeUp, record.Regions[2], 80, 0, 20);
    // Both pictures use the same crop, so they show the same part of the face; at 1.5 each becomes
    // 192 x 195.
    ok = ok && row({outlined.copy(crop), madeUp.copy(crop)}, 1.5)
                   .save(out.filePath(QStringLiteral("makeup.png")));

    // The face expert: the photograph under the oval outline, the oval mask, the carved face.
    QImage underShape = placed.convertToFormat(QImage::Format_RGB32);
    drawTemplate(underShape, QImage(stage.filePath(QStringLiteral("Shapes/ShapeOval.bmp"))));
    ok = ok &&
         row({underShape, QImage(stage.filePath(QStringLiteral("Shapes/MaskGrayOval.bmp"))), vessa},
             0.75)
             .save(out.filePath(QStringLiteral("carve.png")));

    // The names complete Shape%1.bmp in the Shapes folder, and their order here is the order in
    // the finished picture.
    QList<QImage> shapes;
    for (const char* name : {"Oval", "Wide", "Long", "Rect", "Try"})
        shapes << QImage(
            stage.filePath(QStringLiteral("Shapes/Shape%1.bmp").arg(QLatin1String(name))));
    ok = ok && row(shapes, 0.5).save(out.filePath(QStringLiteral("shapes.png")));
    if (!ok)
        std::fprintf(stderr, "cannot write the help pictures into %s\n", qPrintable(out.path()));
    return ok;
}

} // namespace

// Returns 0 on success, 1 when a folder or picture cannot be written or the help pictures lack
// their sources, and 2 for a malformed command line.
int main(int argc, char** argv)
{
    // Must exist before a sheet is painted, since drawing the captions needs the application's
    // fonts.
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--help-pictures") == 0) {
        QDir out(QString::fromLocal8Bit(argv[4]));
        // Creates the output folder together with missing parents, and succeeds as well when it is
        // already there.
        if (!out.mkpath(QStringLiteral(".")))
            return 1;
        return helpPictures(QDir(QString::fromLocal8Bit(argv[2])), QString::fromLocal8Bit(argv[3]),
                            out)
                   ? 0
                   : 1;
    }
    // While this stays empty each face gets the default and the copper sheet; once set, it gets
    // one sheet in that tint.
    std::optional<Tint> onlyTint;
    int first = 1;
    // The second character is read only if the first is a dash, so an empty argument ends the loop
    // without a read past its end. If both drawing modes are given, the later one counts.
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        if (std::strcmp(argv[first], "--natural") == 0) {
            gMode = HairCompositor::Mode::Natural;
        } else if (std::strcmp(argv[first], "--soft-edges") == 0) {
            gMode = HairCompositor::Mode::SoftEdges;
        } else if (std::strcmp(argv[first], "--tint") == 0 && first + 1 < argc) {
            // The increment takes the value that belongs to --tint, and the loop's own increment
            // then moves on to the next argument.
            const QStringList parts = QString::fromLatin1(argv[++first]).split(QLatin1Char(','));
            bool ok = parts.size() == 3;
            int c[3] = {0, 0, 0};
            // The count of parts is checked first, so the index stays inside the list. The loop
            // ends at the first part that is not a number or lies outside 0..255.
            for (int i = 0; ok && i < 3; ++i) {
                c[i] = parts[i].toInt(&ok);
                ok = ok && c[i] >= 0 && c[i] <= 255;
            }
            if (!ok) {
                std::fprintf(stderr, "--tint wants three values 0..255: R,G,B\n");
                return 2;
            }
            onlyTint = Tint{c[0], c[1], c[2]};
        } else {
            break;
        }
    }
    if (argc - first != 2) {
        std::fprintf(stderr,
                     "usage: lumisage-contactsheet [--natural] [--soft-edges] [--tint R,G,B] "
                     "STAGEDIR OUTDIR\n"
                     "       lumisage-contactsheet --help-pictures STAGEDIR PLACED.png OUTDIR\n");
        return 2;
    }
    // Skips the options so that argv[1] and argv[2] are the two folders: with --natural first is 2
    // and argv moves by one, and without options it does not move.
    argv += first - 1;
    const QDir stage(QString::fromLocal8Bit(argv[1]));
    QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    // The faces are loaded once, before the categories, since each of them is used again for each
    // category.
    QList<QPair<QString, QImage>> faces;
    const QDir faceDir(stage.filePath(QStringLiteral("Faces")));
    for (const QFileInfo& info : faceDir.entryInfoList(
             {QStringLiteral("*.eff"), QStringLiteral("*.mff")}, QDir::Files, QDir::Name)) {
        // ReadFaceFile fills the record too, but only the picture is used here. A file that it
        // cannot read is left out, and the sheets for the other faces are still made.
        TRegionRecord record{};
        QByteArray picture;
        if (ReadFaceFile(info.filePath(), record, picture))
            faces.append({info.completeBaseName(), QImage::fromData(picture)});
    }
    // Each name is both the folder below STAGEDIR and the first part of the sheet's file name.
    for (const char* category : {"Short", "Medium", "Long", "Char", "Male"}) {
        const QDir folder(stage.filePath(QString::fromLatin1(category)));
        QStringList files;
        // entryList gives bare file names, so the folder is put in front of each. Sorting by name
        // keeps the order of the pictures the same from run to run.
        for (const QString& name :
             folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
        // A folder that is missing or has no JPEG files gives an empty list, and the category is
        // then passed over without writing a sheet.
        if (files.isEmpty())
            continue;
        if (!writeSheet(out.filePath(QStringLiteral("%1-plain.png").arg(QLatin1String(category))),
                        files, nullptr))
            return 1;
        for (const auto& face : faces) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(category), face.first);
            // The tint becomes part of the file name, as in "-110-50-10.png", so sheets made with
            // different tints do not overwrite each other. The continue then skips the two fixed
            // tints.
            if (onlyTint) {
                const QString suffix = QStringLiteral("-%1-%2-%3.png")
                                           .arg(onlyTint->red)
                                           .arg(onlyTint->green)
                                           .arg(onlyTint->blue);
                if (!writeSheet(out.filePath(name + suffix), files, &face.second, *onlyTint))
                    return 1;
                continue;
            }
            // The copper sheet is tried only after the default one was saved. A failure ends the
            // program, and the sheets written until then stay in the folder.
            if (!writeSheet(out.filePath(name + QStringLiteral(".png")), files, &face.second) ||
                !writeSheet(out.filePath(name + QStringLiteral("-copper.png")), files, &face.second,
                            kCopperTint))
                return 1;
        }
    }
    return 0;
}
