// lumisage-modelfaces PARAMS PHOTODIR OUT.eff [PREVIEW.png [PLACED.png]]
//
// Makes one model face of the installation from a photograph and a small parameter file: the
// photograph is scaled and turned so that its eyes land on the eyes of the Oval head, carved
// the way the face expert carves with the Oval mask, cleared of the photograph's own hair above
// the hairline (the forehead the hair hid is painted in from the skin below it), and stored
// with its eye and lip outlines as an enciphered ".eff" face file.
//
// With PREVIEW the tool also writes an enlarged picture of the face with its outlines and with
// the eyes and lips tinted, for checking that make-up lands where it should; with PLACED, the
// photograph as it lies under the face outline before carving (for the help pages).
#include "FaceFile.h"
#include "OvalHead.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// The parameter file: "key = numbers" lines, "#" starts a comment.
struct FaceParams
{
    QString photo;
    QPolygonF photoEyes;   // eye centres in the photograph, left of the picture first
    double zoom = 1.0;     // extra scale about the eyes
    QPointF shift;         // extra move, picture pixels
    QPolygonF skinTop;     // the top of the bare skin on the forehead, left to right
    double sampleLeft = 0; // the columns whose skin colour the painted forehead takes
    double sampleRight = 1e9;
    QList<QPolygonF> erase;
    QPolygonF eyeLeft;
    QPolygonF eyeRight;
    QPolygonF lips;
};

QPolygonF parsePoints(const QString& text, bool* ok)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    QPolygonF points;
    *ok = parts.size() % 2 == 0;
    for (qsizetype i = 0; *ok && i + 1 < parts.size(); i += 2) {
        bool okX = false;
        bool okY = false;
        points << QPointF(parts[i].toDouble(&okX), parts[i + 1].toDouble(&okY));
        *ok = okX && okY;
    }
    return points;
}

bool readParams(const QString& path, FaceParams& params)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        line = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        bool ok = equals > 0;
        if (!ok) {
        } else if (key == QLatin1String("photo")) {
            params.photo = value;
        } else if (key == QLatin1String("photo-eyes")) {
            params.photoEyes = parsePoints(value, &ok);
            ok = ok && params.photoEyes.size() == 2;
        } else if (key == QLatin1String("zoom")) {
            params.zoom = value.toDouble(&ok);
        } else if (key == QLatin1String("shift")) {
            const QPolygonF p = parsePoints(value, &ok);
            ok = ok && p.size() == 1;
            if (ok)
                params.shift = p[0];
        } else if (key == QLatin1String("skin-top")) {
            params.skinTop = parsePoints(value, &ok);
        } else if (key == QLatin1String("skin-sample")) {
            const QPolygonF p = parsePoints(value, &ok);
            ok = ok && p.size() == 1;
            if (ok) {
                params.sampleLeft = p[0].x();
                params.sampleRight = p[0].y();
            }
        } else if (key == QLatin1String("erase")) {
            params.erase << parsePoints(value, &ok);
        } else if (key == QLatin1String("eye-left")) {
            params.eyeLeft = parsePoints(value, &ok);
        } else if (key == QLatin1String("eye-right")) {
            params.eyeRight = parsePoints(value, &ok);
        } else if (key == QLatin1String("lips")) {
            params.lips = parsePoints(value, &ok);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: cannot read this line\n", qPrintable(path), lineNumber);
            return false;
        }
    }
    for (const QPolygonF* region : {&params.eyeLeft, &params.eyeRight, &params.lips}) {
        if (region->size() < 3 || region->size() > TRegionPolygon::kMaxPoints) {
            std::fprintf(stderr, "%s: every region needs 3 to 100 points\n", qPrintable(path));
            return false;
        }
    }
    if (params.photo.isEmpty() || params.photoEyes.size() != 2) {
        std::fprintf(stderr, "%s: photo and photo-eyes are needed\n", qPrintable(path));
        return false;
    }
    return true;
}

// Photograph to face picture: the photograph's eyes go onto the Oval head's eyes, then the
// extra zoom about the eyes and the extra shift.
QTransform photoToPicture(const FaceParams& params)
{
    const QPointF a = params.photoEyes[0];
    const QPointF b = params.photoEyes[1];
    const QPointF target((OvalHead::kLeftEyeX + OvalHead::kRightEyeX) / 2, OvalHead::kEyeY);
    const double scale = (OvalHead::kRightEyeX - OvalHead::kLeftEyeX) /
                         std::hypot(b.x() - a.x(), b.y() - a.y()) * params.zoom;
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / std::numbers::pi;
    const QPointF middle = (a + b) / 2;
    QTransform t;
    t.translate(target.x() + params.shift.x(), target.y() + params.shift.y());
    t.scale(scale, scale);
    t.rotate(-angle);
    t.translate(-middle.x(), -middle.y());
    return t;
}

QImage placePhoto(const QImage& photo, const QTransform& transform)
{
    // Shrink with a proper filter first; the remaining turn and move are then small enough for
    // bilinear sampling.
    const double scale = std::sqrt(std::abs(transform.determinant()));
    QImage source = photo.convertToFormat(QImage::Format_RGB32);
    QTransform rest = transform;
    if (scale < 0.9) {
        const QSize size(qRound(photo.width() * scale), qRound(photo.height() * scale));
        source = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        rest = QTransform::fromScale(double(photo.width()) / size.width(),
                                     double(photo.height()) / size.height()) *
               transform;
    }
    QImage picture(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(rest);
    painter.drawImage(0, 0, source);
    return picture;
}

// What stays of the photograph: the face (a little beyond the hairline, so the hair always
// overlaps the skin), the neck and the shoulders, all inside the Oval silhouette.
QPainterPath keptRegion()
{
    QPainterPath keep = OvalHead::faceArea();
    keep.translate(0, -3);
    keep = keep.united(OvalHead::faceArea()).united(OvalHead::neckAndShoulders());
    return keep.intersected(OvalHead::silhouette(OvalHead::FaceShape::Oval));
}

// The highest row of the kept region in column x, or a large number when the column misses it.
double keptTopAt(const QPainterPath& kept, int x)
{
    for (double y = 0; y < OvalHead::kFaceCentre.y(); y += 0.5) {
        if (kept.contains(QPointF(x + 0.5, y)))
            return y;
    }
    return 1e9;
}

double polylineY(const QPolygonF& line, double x)
{
    if (line.isEmpty())
        return -1e9;
    if (x <= line.first().x())
        return line.first().y();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (x <= line[i + 1].x()) {
            const double f = (x - line[i].x()) / std::max(1e-9, line[i + 1].x() - line[i].x());
            return line[i].y() + f * (line[i + 1].y() - line[i].y());
        }
    }
    return line.last().y();
}

// Small deterministic noise for skin texture.
double hashNoise(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 65535.0 - 0.5;
}

// Paints bare forehead from just above the hairline down to skinTop, column by column, in the
// colour of the skin just below skinTop, getting a little lighter towards the top as a forehead
// does under studio light, and fading into the real skin over the last rows.
void repairForehead(QImage& picture, const QPolygonF& skinTop, double sampleLeft,
                    double sampleRight)
{
    if (skinTop.size() < 2)
        return;
    const int x0 = int(std::ceil(skinTop.first().x()));
    const int x1 = int(std::floor(skinTop.last().x()));
    const int n = x1 - x0 + 1;
    std::vector<double> r(n), g(n), b(n);
    for (int i = 0; i < n; ++i) {
        // Columns outside the sample range take the colour of its nearest edge: there the
        // photograph shows hair, not skin.
        const int x = int(std::lround(std::clamp(double(x0 + i), sampleLeft, sampleRight)));
        const int y = int(std::lround(polylineY(skinTop, x)));
        double sr = 0, sg = 0, sb = 0;
        int count = 0;
        for (int yy = y + 2; yy <= y + 6 && yy < picture.height(); ++yy) {
            const QRgb c = picture.pixel(x, yy);
            sr += qRed(c);
            sg += qGreen(c);
            sb += qBlue(c);
            ++count;
        }
        r[i] = sr / std::max(1, count);
        g[i] = sg / std::max(1, count);
        b[i] = sb / std::max(1, count);
    }
    // Smooth the colours along the forehead so no column stands out.
    auto smooth = [n](std::vector<double>& v) {
        std::vector<double> out(n);
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            int count = 0;
            for (int k = std::max(0, i - 7); k <= std::min(n - 1, i + 7); ++k) {
                sum += v[k];
                ++count;
            }
            out[i] = sum / count;
        }
        v.swap(out);
    };
    for (int pass = 0; pass < 2; ++pass) {
        smooth(r);
        smooth(g);
        smooth(b);
    }
    const QPainterPath kept = keptRegion();
    const int feather = 3;
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        const double bottom = polylineY(skinTop, x);
        const double top = std::max(0.0, std::min(keptTopAt(kept, x), bottom) - 2.0);
        for (int y = int(top); y <= int(bottom) + feather && y < picture.height(); ++y) {
            const double height = std::max(1.0, bottom - top);
            const double up = std::clamp((bottom - y) / height, 0.0, 1.0);
            const double light = 1.0 + 0.05 * up;
            const double noise = 2.0 * hashNoise(x, y) + 1.5 * hashNoise(x / 2, y / 2);
            const int pr = std::clamp(int(std::lround(r[i] * light + noise)), 0, 255);
            const int pg = std::clamp(int(std::lround(g[i] * light + noise)), 0, 255);
            const int pb = std::clamp(int(std::lround(b[i] * light + noise)), 0, 255);
            double a = 1.0;
            if (y > bottom)
                a = 1.0 - (y - bottom) / (feather + 1.0);
            const QRgb old = picture.pixel(x, y);
            picture.setPixel(x, y,
                             qRgb(int(std::lround(pr * a + qRed(old) * (1 - a))),
                                  int(std::lround(pg * a + qGreen(old) * (1 - a))),
                                  int(std::lround(pb * a + qBlue(old) * (1 - a)))));
        }
    }
}

// Carves the face the way the face expert does with the Oval mask and its erasers: white
// everywhere but the kept region, and white over the given polygons.
QImage carve(const QImage& picture, const QList<QPolygonF>& erase)
{
    const QPainterPath keep = keptRegion();
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(keep);
    painter.drawImage(0, 0, picture);
    painter.setClipping(false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (const QPolygonF& polygon : erase)
        painter.drawPolygon(polygon);
    return out;
}

void storeRegion(TRegionPolygon& region, const QPolygonF& points)
{
    std::memset(&region, 0, sizeof region);
    region.Defined = 1;
    region.Count = int32_t(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        region.Points[i].X = int32_t(std::lround(points[i].x()));
        region.Points[i].Y = int32_t(std::lround(points[i].y()));
    }
}

QPolygon roundedPolygon(const TRegionPolygon& region)
{
    QPolygon polygon;
    for (int i = 0; i < region.usableCount(); ++i)
        polygon << QPoint(region.Points[i].X, region.Points[i].Y);
    return polygon;
}

// Adds a colour to every pixel inside the polygon, as the make-up view colours a region.
void tintRegion(QImage& image, const QPolygon& polygon, int dr, int dg, int db)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(polygon);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (mask.constScanLine(y)[x] == 0)
                continue;
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y,
                           qRgb(std::min(255, qRed(c) + dr), std::min(255, qGreen(c) + dg),
                                std::min(255, qBlue(c) + db)));
        }
    }
}

QImage previewSheet(const QImage& face, const TRegionRecord& record)
{
    const int zoom = 3;
    QImage big = face.scaled(face.size() * zoom);
    QImage tinted = face;
    tintRegion(tinted, roundedPolygon(record.Regions[0]), 0, 40, 90);
    tintRegion(tinted, roundedPolygon(record.Regions[1]), 0, 40, 90);
    tintRegion(tinted, roundedPolygon(record.Regions[2]), 90, 0, 30);
    QImage sheet(face.width() * zoom * 2 + 8, face.height() * zoom, QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, big);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 255, 255, 70), 1));
    for (int x = 0; x < face.width(); x += 10)
        painter.drawLine(x * zoom, 0, x * zoom, sheet.height());
    for (int y = 0; y < face.height(); y += 10)
        painter.drawLine(0, y * zoom, face.width() * zoom, y * zoom);
    painter.setPen(QPen(QColor(255, 40, 40), 1));
    for (int r = 0; r < 3; ++r) {
        QPolygonF p;
        for (const QPoint& q : roundedPolygon(record.Regions[r]))
            p << QPointF((q.x() + 0.5) * zoom, (q.y() + 0.5) * zoom);
        painter.drawPolygon(p);
    }
    painter.drawImage(face.width() * zoom + 8, 0, tinted.scaled(face.size() * zoom));
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: lumisage-modelfaces PARAMS PHOTODIR OUT.eff "
                             "[PREVIEW.png [PLACED.png]]\n");
        return 2;
    }
    const QString paramsPath = QString::fromLocal8Bit(argv[1]);
    FaceParams params;
    if (!readParams(paramsPath, params))
        return 1;
    const QString photoPath = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + params.photo;
    const QImage photo(photoPath);
    if (photo.isNull()) {
        std::fprintf(stderr, "%s: cannot read the photograph\n", qPrintable(photoPath));
        return 1;
    }

    QImage face = placePhoto(photo, photoToPicture(params));
    if (argc == 6 && !face.save(QString::fromLocal8Bit(argv[5]))) {
        std::fprintf(stderr, "%s: cannot write the placed photograph\n", argv[5]);
        return 1;
    }
    repairForehead(face, params.skinTop, params.sampleLeft, params.sampleRight);
    face = carve(face, params.erase);

    TRegionRecord record{};
    storeRegion(record.Regions[0], params.eyeLeft);
    storeRegion(record.Regions[1], params.eyeRight);
    storeRegion(record.Regions[2], params.lips);

    QByteArray payload;
    {
        QBuffer buffer(&payload);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(100);
        if (!writer.write(face.convertToFormat(QImage::Format_RGB888))) {
            std::fprintf(stderr, "cannot encode the face: %s\n", qPrintable(writer.errorString()));
            return 1;
        }
    }
    const QString outPath = QString::fromLocal8Bit(argv[3]);
    QString error;
    if (!WriteEnciphered(payload, &record, outPath, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(outPath), qPrintable(error));
        return 1;
    }
    // Read it back as the program will, so a face that does not open never gets installed.
    TRegionRecord check{};
    QByteArray plain;
    if (!ReadFaceFile(outPath, check, plain, &error) || plain != payload ||
        QImage::fromData(plain).size() != QSize(OvalHead::kWidth, OvalHead::kHeight)) {
        std::fprintf(stderr, "%s: does not read back\n", qPrintable(outPath));
        QFile::remove(outPath);
        return 1;
    }
    if (argc >= 5 &&
        !previewSheet(QImage::fromData(plain).convertToFormat(QImage::Format_RGB32), record)
             .save(QString::fromLocal8Bit(argv[4]))) {
        std::fprintf(stderr, "%s: cannot write the preview\n", argv[4]);
        return 1;
    }
    return 0;
}
