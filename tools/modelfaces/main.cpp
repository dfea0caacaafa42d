// lumisage-modelfaces [--natural] [--areas AREAS.png] PARAMS PHOTODIR OUT.eff
//                     [PREVIEW.png [PLACED.png]]
//
// Makes one model face of the installation from a photograph and a small parameter file: the
// photograph is scaled and turned so that its eyes land on the eyes of the Oval head (a long
// neck shortened so the shoulders come where the head expects them), carved the way the face
// expert carves with the Oval mask, cleared of the photograph's own hair or hat above the
// hairline, and stored with its eye and lip outlines as an enciphered ".eff" face file. The
// forehead the hair hid is rebuilt as skin (see ForeheadRebuild.h): its shading continues the
// skin just below the hair, its grain is taken patch by patch from the photographed forehead and
// cheeks.
//
// With --natural the face keeps the photograph instead, the way the face expert's "Keep the
// photo" keeps it and by the same code: the background, neck and clothes stay, the person's own
// hair goes.
//
// With PREVIEW the tool also writes an enlarged picture of the face with its outlines and with
// the eyes and lips tinted, for checking that make-up lands where it should; with PLACED, the
// photograph as it lies under the face outline before carving (for the help pages). AREAS is a
// grey picture of the face's size that tells which pixels were rebuilt (255), which are the
// photographed cheeks (128) and forehead (192) the grain came from, and which are other
// photographed face (64); 0 is carved away.
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "FaceParams.h"
#include "ForeheadRebuild.h"
#include "KeepPhoto.h"
#include "OvalHead.h"
#include "Previews.h"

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
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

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

// Where destination row boundary y (0 = top of the picture) takes its source row boundary from
// when rows neckFrom..neckTo are squeezed into neckFrom..neckTarget: the scale eases in and out
// over a few rows at both ends, so neither the chin nor the collar shows a kink.
double neckSource(const FaceParams& params, double y)
{
    const double a = params.neckFrom;
    const double b = params.neckTo;
    const double t = params.neckTarget;
    if (y <= a)
        return y;
    if (y >= t)
        return y + (b - t);
    const double ease = std::min(6.0, (t - a) / 3);
    const double k = 1 + ((b - a) - (t - a)) / ((t - a) - ease); // the scale between the eases
    auto ramp = [&](double v) {
        return std::clamp(std::min((v - a) / ease, (t - v) / ease), 0.0, 1.0);
    };
    double source = a;
    const double step = 1.0 / 64;
    for (double v = a; v < y; v += step)
        source += (1 + (k - 1) * ramp(std::min(y, v + step / 2))) * std::min(step, y - v);
    return source;
}

QImage squeezeNeck(const QImage& tall, const FaceParams& params)
{
    QImage out(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        // Each row is the average of the source rows it covers, so a squeezed row keeps the
        // detail of both rows it takes in rather than dropping one.
        const double top = neckSource(params, y);
        const double bottom = neckSource(params, y + 1);
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            double r = 0, g = 0, b = 0, weight = 0;
            for (int sy = int(std::floor(top)); sy < bottom && sy < tall.height(); ++sy) {
                const double w = std::min(bottom, sy + 1.0) - std::max(top, double(sy));
                if (w <= 0)
                    continue;
                const QRgb c = reinterpret_cast<const QRgb*>(tall.constScanLine(sy))[x];
                r += w * qRed(c);
                g += w * qGreen(c);
                b += w * qBlue(c);
                weight += w;
            }
            weight = std::max(weight, 1e-9);
            line[x] = qRgb(int(std::lround(r / weight)), int(std::lround(g / weight)),
                           int(std::lround(b / weight)));
        }
    }
    return out;
}

QImage placePhoto(const QImage& photo, const FaceParams& params)
{
    const QTransform transform = photoToPicture(params);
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
    // A squeezed neck pulls the rows below it up, so the photograph is laid on a taller picture.
    const bool squeeze = params.neckTo > params.neckTarget;
    const int extra = squeeze ? int(std::ceil(params.neckTo - params.neckTarget)) + 2 : 0;
    QImage picture(OvalHead::kWidth, OvalHead::kHeight + extra, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(rest);
    painter.drawImage(0, 0, source);
    painter.end();
    return squeeze ? squeezeNeck(picture, params) : picture;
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

// The forehead's skin as the rebuild takes it from the parameters.
ForeheadSkin foreheadSkinOf(const FaceParams& params)
{
    ForeheadSkin skin;
    skin.skinTop = params.skinTop;
    skin.sampleLeft = params.sampleLeft;
    skin.sampleRight = params.sampleRight;
    skin.sampleRowFirst = params.sampleRowFirst;
    skin.sampleRowLast = params.sampleRowLast;
    skin.foreheadSkin = params.foreheadSkin;
    skin.cheeks = params.cheeks;
    skin.centreX = OvalHead::kCentreX;
    return skin;
}

using Mask = PixelMask;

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

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString areasPath;
    bool natural = false;
    for (;;) {
        if (argc >= 3 && std::strcmp(argv[1], "--areas") == 0) {
            areasPath = QString::fromLocal8Bit(argv[2]);
            argc -= 2;
            argv += 2;
        } else if (argc >= 2 && std::strcmp(argv[1], "--natural") == 0) {
            natural = true;
            argc -= 1;
            argv += 1;
        } else {
            break;
        }
    }
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: lumisage-modelfaces [--natural] [--areas AREAS.png] PARAMS "
                             "PHOTODIR OUT.eff [PREVIEW.png [PLACED.png]]\n");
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

    QImage face = placePhoto(photo, params);
    if (argc == 6 && !face.save(QString::fromLocal8Bit(argv[5]))) {
        std::fprintf(stderr, "%s: cannot write the placed photograph\n", argv[5]);
        return 1;
    }
    const QSize size(OvalHead::kWidth, OvalHead::kHeight);
    if (natural) {
        // The photograph kept as the face expert keeps it: its own hair taken away, the rest as
        // photographed. Where the photograph does not reach stays as it is: the same placing
        // of a black picture shows where that is.
        QImage black(photo.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        const QImage reach = placePhoto(black, params);
        QImage outside(size, QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                outside.scanLine(y)[x] = qRed(reach.pixel(x, y)) > 128 ? 255 : 0;
        FaceLandmarks landmarks;
        landmarks.load();
        landmarks.waitForLoaded();
        const std::optional<FaceDetection> found = landmarks.detect(face);
        if (!found) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(paramsPath),
                         landmarks.ready() ? "no face in the placed photograph"
                                           : qPrintable(landmarks.reason()));
            return 1;
        }
        const KeepPhotoResult kept = KeepPhoto(face, found->Points, outside);
        if (!kept.ok()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(paramsPath), qPrintable(kept.Error));
            return 1;
        }
        face = kept.Face;
    } else {
        const Mask kept = RasterizeMask(keptRegion(), size);
        Mask rebuilt(size);
        RebuildForehead(face, foreheadSkinOf(params), kept, rebuilt);
        face = carve(face, params.erase);
        if (!areasPath.isEmpty() && !areasPicture(kept, rebuilt, params).save(areasPath)) {
            std::fprintf(stderr, "%s: cannot write the areas\n", qPrintable(areasPath));
            return 1;
        }
    }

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
