// lumisage-modelfaces [--areas AREAS.png] PARAMS PHOTODIR OUT.eff [PREVIEW.png [PLACED.png]]
//
// Makes one model face of the installation from a photograph and a small parameter file: the
// photograph is scaled and turned so that its eyes land on the eyes of the Oval head (a long
// neck shortened so the shoulders come where the head expects them), carved the way the face
// expert carves with the Oval mask, cleared of the photograph's own hair or hat above the
// hairline, and stored with its eye and lip outlines as an enciphered ".eff" face file. The
// forehead the hair hid is rebuilt as skin (see "The rebuilt forehead" below): its shading
// continues the skin just below the hair, its grain is taken patch by patch from the
// photographed forehead and cheeks.
//
// With PREVIEW the tool also writes an enlarged picture of the face with its outlines and with
// the eyes and lips tinted, for checking that make-up lands where it should; with PLACED, the
// photograph as it lies under the face outline before carving (for the help pages). AREAS is a
// grey picture of the face's size that tells which pixels were rebuilt (255), which are the
// photographed cheeks (128) and forehead (192) the grain came from, and which are other
// photographed face (64); 0 is carved away.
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
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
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
    int sampleRowFirst = 2; // the rows below skinTop the skin colour is taken from
    int sampleRowLast = 5;
    QList<QPolygonF> erase;
    QPolygonF foreheadSkin;  // photographed forehead skin below the hair
    QList<QPolygonF> cheeks; // photographed cheek skin
    double neckFrom = 0;     // rows neckFrom..neckTo of the placed photograph are squeezed
    double neckTo = 0;       // into neckFrom..neckTarget, everything below moves up with them
    double neckTarget = 0;
    QPolygonF eyeLeft;
    QPolygonF eyeRight;
    QPolygonF lips;
};

std::vector<double> parseNumbers(const QString& text, bool* ok)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    std::vector<double> numbers;
    *ok = true;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        bool okNumber = false;
        numbers.push_back(part.toDouble(&okNumber));
        *ok = *ok && okNumber;
    }
    return numbers;
}

QPolygonF parsePoints(const QString& text, bool* ok)
{
    const std::vector<double> numbers = parseNumbers(text, ok);
    QPolygonF points;
    *ok = *ok && numbers.size() % 2 == 0;
    for (size_t i = 0; *ok && i + 1 < numbers.size(); i += 2)
        points << QPointF(numbers[i], numbers[i + 1]);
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
        } else if (key == QLatin1String("skin-rows")) {
            const std::vector<double> rows = parseNumbers(value, &ok);
            ok = ok && rows.size() == 2 && rows[0] >= 1 && rows[0] <= rows[1] && rows[1] <= 12;
            if (ok) {
                params.sampleRowFirst = int(rows[0]);
                params.sampleRowLast = int(rows[1]);
            }
        } else if (key == QLatin1String("erase")) {
            params.erase << parsePoints(value, &ok);
        } else if (key == QLatin1String("forehead-skin")) {
            params.foreheadSkin = parsePoints(value, &ok);
            ok = ok && params.foreheadSkin.size() >= 3;
        } else if (key == QLatin1String("cheek")) {
            params.cheeks << parsePoints(value, &ok);
            ok = ok && params.cheeks.last().size() >= 3;
        } else if (key == QLatin1String("neck")) {
            const std::vector<double> n = parseNumbers(value, &ok);
            ok = ok && n.size() == 3 && n[0] < n[2] && n[2] < n[1];
            if (ok) {
                params.neckFrom = n[0];
                params.neckTo = n[1];
                params.neckTarget = n[2];
            }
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
    if (params.skinTop.size() >= 2 && params.foreheadSkin.isEmpty() && params.cheeks.isEmpty()) {
        std::fprintf(stderr, "%s: skin-top needs forehead-skin or cheek to take the skin from\n",
                     qPrintable(path));
        return false;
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

// ---- The rebuilt forehead ---------------------------------------------------------------------
//
// Where the photograph had hair or a hat over the forehead, the skin is rebuilt in two layers, as
// a retoucher would: the shading, a membrane stretched upwards from the skin just below the hair
// (Laplace's equation, held at the skin's colour along the bottom edge and free along the head's
// outline), a little lighter towards the crown; and the grain, the fine detail of the photographed
// forehead and cheeks with their shading taken out, laid on patch by patch from the bottom up, each
// patch the best fitting of a random few to what lies below and beside it, neighbouring patches
// blended over their overlaps. A few rows below the hair line fade from the photograph into the
// rebuilt skin. The patch choice is seeded, so every build makes the same face.

constexpr int kFade = 5;            // pixels round the rebuilt skin that fade into the photograph
constexpr int kPatch = 8;           // grain patches, pixels a side
constexpr int kPatchStep = 5;       // so neighbouring patches overlap by three pixels
constexpr int kCandidates = 64;     // random patches weighed for each place
constexpr int kBlurRadius = 2;      // the grain is what two box blurs of this radius take away
constexpr double kCrownLift = 0.04; // how much lighter the rebuilt skin gets towards the crown

// A picture of float colours, three per pixel.
struct Planes
{
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Planes(int w, int h) : width(w), height(h), values(size_t(w) * size_t(h) * 3, 0.0f) {}
    float* at(int x, int y) { return &values[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const float* at(int x, int y) const
    {
        return &values[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

// One byte per pixel of the face picture, non-zero where a pixel belongs.
struct Mask
{
    int width = OvalHead::kWidth;
    int height = OvalHead::kHeight;
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(width) * size_t(height), 0);

    bool operator()(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x] != 0;
    }
    void set(int x, int y, bool on = true) { bits[size_t(y) * width + x] = on ? 1 : 0; }
};

Planes toPlanes(const QImage& picture)
{
    Planes planes(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            float* p = planes.at(x, y);
            p[0] = float(qRed(line[x]));
            p[1] = float(qGreen(line[x]));
            p[2] = float(qBlue(line[x]));
        }
    }
    return planes;
}

// The pixels whose centres lie inside the path.
Mask rasterize(const QPainterPath& path)
{
    QImage image(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.fillPath(path, Qt::white);
    painter.end();
    Mask mask;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.set(x, y, image.constScanLine(y)[x] != 0);
    return mask;
}

Mask rasterize(const QList<QPolygonF>& polygons)
{
    QPainterPath path;
    for (const QPolygonF& polygon : polygons)
        path.addPolygon(polygon);
    return rasterize(path);
}

// A box blur that only looks at the pixels of the mask, so skin is never mixed with the brows,
// the hair or the background next to it. Pixels off the mask are left at zero.
Planes maskedBlur(const Planes& source, const Mask& mask, int radius, int passes)
{
    Planes current = source;
    const int w = source.width;
    const int h = source.height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            Planes out(w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (!mask(x, y))
                        continue;
                    double sum[3] = {0, 0, 0};
                    int count = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        const int sx = horizontal ? x + k : x;
                        const int sy = horizontal ? y : y + k;
                        if (!mask(sx, sy))
                            continue;
                        const float* p = current.at(sx, sy);
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c];
                        ++count;
                    }
                    float* o = out.at(x, y);
                    for (int c = 0; c < 3; ++c)
                        o[c] = float(sum[c] / count);
                }
            }
            current = std::move(out);
        }
    }
    return current;
}

// The part of the forehead that is rebuilt: in each column from a little above the top of the
// kept face down to the hair line given by skin-top.
struct ForeheadArea
{
    int x0 = 0;
    int x1 = -1;
    std::vector<int> top; // per column from x0; top > bottom where nothing is rebuilt
    std::vector<int> bottom;

    bool contains(int x, int y) const
    {
        return x >= x0 && x <= x1 && y >= top[size_t(x - x0)] && y <= bottom[size_t(x - x0)];
    }
    // Rows below the hair line of the column, 1 for the first; 0 outside the area's columns or
    // above the line.
    int rowsBelow(int x, int y) const
    {
        if (x < x0 || x > x1 || top[size_t(x - x0)] > bottom[size_t(x - x0)])
            return 0;
        return std::max(0, y - bottom[size_t(x - x0)]);
    }
};

ForeheadArea foreheadArea(const QPolygonF& skinTop, const Mask& kept)
{
    ForeheadArea area;
    area.x0 = std::max(0, int(std::ceil(skinTop.first().x())));
    area.x1 = std::min(OvalHead::kWidth - 1, int(std::floor(skinTop.last().x())));
    for (int x = area.x0; x <= area.x1; ++x) {
        const int bottom = int(std::floor(polylineY(skinTop, x + 0.5)));
        int keptTop = bottom + 1;
        for (int y = 0; y <= bottom; ++y) {
            if (kept(x, y)) {
                keptTop = y;
                break;
            }
        }
        // Two rows above the kept face as well, for the carve's smoothed edge.
        area.top.push_back(std::max(0, keptTop - 2));
        area.bottom.push_back(bottom);
    }
    return area;
}

// Rebuilds the forehead in the picture; marks the rebuilt pixels in `rebuilt`.
void rebuildForehead(QImage& picture, const FaceParams& params, const Mask& kept, Mask& rebuilt)
{
    if (params.skinTop.size() < 2)
        return;
    const ForeheadArea area = foreheadArea(params.skinTop, kept);
    const int n = area.x1 - area.x0 + 1;
    if (n <= 0)
        return;
    const Planes photo = toPlanes(picture);
    const int w = photo.width;
    const int h = photo.height;

    // The skin colour along the hair line: a few rows below it, in columns where the photograph
    // shows skin there, smoothed along the forehead.
    std::vector<std::array<double, 3>> edge(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int x = int(
            std::lround(std::clamp(double(area.x0 + i), params.sampleLeft, params.sampleRight)));
        const int y = int(std::floor(polylineY(params.skinTop, x + 0.5)));
        std::array<double, 3> sum{0, 0, 0};
        int count = 0;
        for (int yy = y + params.sampleRowFirst; yy <= y + params.sampleRowLast && yy < h;
             ++yy, ++count)
            for (int c = 0; c < 3; ++c)
                sum[c] += photo.at(x, yy)[c];
        for (int c = 0; c < 3; ++c)
            edge[size_t(i)][c] = sum[c] / std::max(1, count);
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::array<double, 3>> smoothed(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            std::array<double, 3> sum{0, 0, 0};
            int count = 0;
            for (int k = std::max(0, i - 4); k <= std::min(n - 1, i + 4); ++k, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[c] += edge[size_t(k)][c];
            for (int c = 0; c < 3; ++c)
                smoothed[size_t(i)][c] = sum[c] / count;
        }
        edge.swap(smoothed);
    }
    auto edgeAt = [&](int x) -> const std::array<double, 3>& {
        return edge[size_t(std::clamp(x - area.x0, 0, n - 1))];
    };

    // Shading: the membrane, by Gauss-Seidel sweeps. A neighbour below the hair line holds the
    // edge colour of its column; a neighbour outside the area (the head's outline) is left out.
    Planes shade(w, h);
    for (int x = area.x0; x <= area.x1; ++x)
        for (int y = area.top[size_t(x - area.x0)]; y <= area.bottom[size_t(x - area.x0)]; ++y)
            for (int c = 0; c < 3; ++c)
                shade.at(x, y)[c] = float(edgeAt(x)[c]);
    for (int sweep = 0; sweep < 400; ++sweep) {
        for (int x = area.x0; x <= area.x1; ++x) {
            for (int y = area.top[size_t(x - area.x0)]; y <= area.bottom[size_t(x - area.x0)];
                 ++y) {
                double sum[3] = {0, 0, 0};
                int count = 0;
                for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                    const int qx = x + d.x();
                    const int qy = y + d.y();
                    if (area.contains(qx, qy)) {
                        for (int c = 0; c < 3; ++c)
                            sum[c] += shade.at(qx, qy)[c];
                    } else if (area.rowsBelow(qx, qy) > 0) {
                        for (int c = 0; c < 3; ++c)
                            sum[c] += edgeAt(qx)[c];
                    } else {
                        continue;
                    }
                    ++count;
                }
                if (count > 0)
                    for (int c = 0; c < 3; ++c)
                        shade.at(x, y)[c] = float(sum[c] / count);
            }
        }
    }

    // The shading with its light: lighter towards the crown, most in the middle of the forehead.
    Planes lit(w, h);
    for (int x = area.x0; x <= area.x1; ++x) {
        const int top = area.top[size_t(x - area.x0)];
        const int bottom = area.bottom[size_t(x - area.x0)];
        const double across = std::clamp((x + 0.5 - OvalHead::kCentreX) / 62.0, -1.0, 1.0);
        for (int y = top; y <= bottom; ++y) {
            const double up = double(bottom - y) / std::max(1, bottom - top);
            const double light = 1.0 + kCrownLift * up * (1 - across * across);
            for (int c = 0; c < 3; ++c)
                lit.at(x, y)[c] = float(shade.at(x, y)[c] * light);
        }
    }

    // How far each pixel lies from the rebuilt area (chamfer distance), and its nearest rebuilt
    // pixel: the fade round the area follows the area's edge in every direction, also along the
    // temples where the hair line runs steeply down.
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<float> distance(pixels, 1e9f);
    std::vector<QPoint> nearest(pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (area.contains(x, y)) {
                distance[size_t(y) * w + x] = 0;
                nearest[size_t(y) * w + x] = QPoint(x, y);
            }
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? 1 : -1;
        for (int y = pass == 0 ? 0 : h - 1; y >= 0 && y < h; y += step) {
            for (int x = pass == 0 ? 0 : w - 1; x >= 0 && x < w; x += step) {
                const size_t i = size_t(y) * w + x;
                for (const QPoint d : {QPoint(-step, 0), QPoint(0, -step), QPoint(-step, -step),
                                       QPoint(step, -step)}) {
                    const int qx = x + d.x();
                    const int qy = y + d.y();
                    if (qx < 0 || qy < 0 || qx >= w || qy >= h)
                        continue;
                    const size_t q = size_t(qy) * w + qx;
                    const float through = distance[q] + (d.x() != 0 && d.y() != 0 ? 1.414f : 1.0f);
                    if (through < distance[i]) {
                        distance[i] = through;
                        nearest[i] = nearest[q];
                    }
                }
            }
        }
    }
    auto fading = [&](int x, int y) {
        const float d = distance[size_t(y) * w + x];
        return d > 0 && d <= kFade;
    };

    // The grain: what a blur takes away from the photographed skin (the sources), and from the
    // skin round the rebuilt area that the patches next to it have to fit.
    const Mask foreheadSkin = rasterize(QList<QPolygonF>{params.foreheadSkin});
    const Mask cheeks = rasterize(params.cheeks);
    Mask blurred;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = distance[size_t(y) * w + x];
            const bool source = (foreheadSkin(x, y) || cheeks(x, y)) && d > 0;
            blurred.set(x, y, kept(x, y) && (source || (d > 0 && d <= kFade + 3)));
        }
    }
    const Planes low = maskedBlur(photo, blurred, kBlurRadius, 2);
    Planes grain(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (blurred(x, y))
                for (int c = 0; c < 3; ++c)
                    grain.at(x, y)[c] = photo.at(x, y)[c] - low.at(x, y)[c];

    // Patch sources: every place where a whole patch lies on photographed forehead or cheek skin.
    auto patchPlaces = [&](const Mask& skin) {
        std::vector<QPoint> places;
        for (int y = 0; y + kPatch <= h; ++y) {
            for (int x = 0; x + kPatch <= w; ++x) {
                bool whole = true;
                for (int j = 0; j < kPatch && whole; ++j)
                    for (int i = 0; i < kPatch && whole; ++i)
                        whole = skin(x + i, y + j) && blurred(x + i, y + j);
                if (whole)
                    places.push_back(QPoint(x, y));
            }
        }
        return places;
    };
    const std::vector<QPoint> pools[2] = {patchPlaces(foreheadSkin), patchPlaces(cheeks)};

    std::mt19937 random(99u);
    Planes sum(w, h);
    std::vector<float> weight(size_t(w) * size_t(h), 0.0f);
    auto known = [&](int x, int y) {
        const float d = distance[size_t(y) * w + x];
        return d > 0 && d <= kFade && blurred(x, y);
    };
    auto rebuiltGrain = [&](int x, int y, int c) {
        const float wt = weight[size_t(y) * w + x];
        return wt > 0 ? sum.at(x, y)[c] / wt : 0.0f;
    };
    // A patch is fitted to the photograph's grain below the hair line, to the patches laid
    // before it above.
    auto grainSoFar = [&](int x, int y, int c) {
        return known(x, y) ? grain.at(x, y)[c] : rebuiltGrain(x, y, c);
    };
    int lowest = 0;
    int highest = h;
    for (int i = 0; i < n; ++i) {
        lowest = std::max(lowest, area.bottom[size_t(i)]);
        highest = std::min(highest, area.top[size_t(i)]);
    }
    for (int py = lowest + kFade + 1 - kPatch; py + kPatch > highest; py -= kPatchStep) {
        for (int px = area.x0 - kFade - kPatch / 2; px <= area.x1 + kFade; px += kPatchStep) {
            bool needed = false;
            std::vector<QPoint> overlap;
            for (int j = 0; j < kPatch; ++j) {
                for (int i = 0; i < kPatch; ++i) {
                    const int x = px + i;
                    const int y = py + j;
                    needed = needed || area.contains(x, y);
                    if (x >= 0 && y >= 0 && x < w && y < h &&
                        (known(x, y) || weight[size_t(y) * w + x] > 0))
                        overlap.push_back(QPoint(i, j));
                }
            }
            if (!needed)
                continue;
            struct Candidate
            {
                QPoint place;
                bool mirrored;
                double error;
            };
            std::vector<Candidate> candidates;
            for (int k = 0; k < kCandidates; ++k) {
                // Mostly the forehead's own grain (its lines run across it), some of the cheeks'.
                const std::vector<QPoint>& pool = pools[0].empty()   ? pools[1]
                                                  : pools[1].empty() ? pools[0]
                                                                     : pools[k % 4 == 3];
                if (pool.empty())
                    return;
                const Candidate c{pool[random() % pool.size()], (random() & 1) != 0, 0.0};
                candidates.push_back(c);
            }
            auto sourceGrain = [&](const Candidate& c, int i, int j) {
                const int sx = c.place.x() + (c.mirrored ? kPatch - 1 - i : i);
                return grain.at(sx, c.place.y() + j);
            };
            double best = 1e300;
            for (Candidate& c : candidates) {
                double error = 0;
                for (const QPoint& o : overlap)
                    for (int ch = 0; ch < 3; ++ch) {
                        const double d = sourceGrain(c, o.x(), o.y())[ch] -
                                         grainSoFar(px + o.x(), py + o.y(), ch);
                        error += d * d;
                    }
                c.error = error;
                best = std::min(best, error);
            }
            std::vector<const Candidate*> good;
            for (const Candidate& c : candidates)
                if (c.error <= best * 1.15 + 1e-6)
                    good.push_back(&c);
            const Candidate& chosen = *good[random() % good.size()];
            for (int j = 0; j < kPatch; ++j) {
                for (int i = 0; i < kPatch; ++i) {
                    const int x = px + i;
                    const int y = py + j;
                    // The patches reach into the fade below the hair line too, where they take
                    // over from the photograph's own grain.
                    if (x < 0 || y < 0 || x >= w || y >= h ||
                        (!area.contains(x, y) && !fading(x, y)))
                        continue;
                    // A pyramid: full weight in the middle, little at the edges, so overlapping
                    // patches blend into each other.
                    const float wt =
                        float(std::min(i + 1, kPatch - i) * std::min(j + 1, kPatch - j));
                    const float* g = sourceGrain(chosen, i, j);
                    for (int c = 0; c < 3; ++c)
                        sum.at(x, y)[c] += wt * g[c];
                    weight[size_t(y) * w + x] += wt;
                }
            }
        }
    }

    // Blending patches averages some of their detail away, and the skin round the brows has
    // more of it than the upper forehead: give the rebuilt grain the strength of the cheeks'
    // (of all the photographed skin given when there are no cheeks).
    // Measured on the finest grain, what is left of it after a 5 x 5 mean, which is what the eye
    // reads as the texture of skin.
    auto fineVariance = [&](auto&& inside, auto&& value) {
        double s = 0, s2 = 0;
        long count = 0;
        for (int y = 2; y < h - 2; ++y) {
            for (int x = 2; x < w - 2; ++x) {
                bool whole = true;
                for (int dy = -2; dy <= 2 && whole; ++dy)
                    for (int dx = -2; dx <= 2 && whole; ++dx)
                        whole = inside(x + dx, y + dy);
                if (!whole)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    double mean = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            mean += value(x + dx, y + dy, c) / 25.0;
                    const double v = value(x, y, c) - mean;
                    s += v;
                    s2 += v * v;
                    ++count;
                }
            }
        }
        return count > 1 ? s2 / count - (s / count) * (s / count) : 0.0;
    };
    const double sourceVariance = fineVariance(
        [&](int x, int y) {
            return blurred(x, y) &&
                   (cheeks(x, y) || (params.cheeks.isEmpty() && foreheadSkin(x, y)));
        },
        [&](int x, int y, int c) { return grain.at(x, y)[c]; });
    const double rebuiltVariance = fineVariance(
        [&](int x, int y) { return area.contains(x, y) && weight[size_t(y) * w + x] > 0; },
        [&](int x, int y, int c) { return rebuiltGrain(x, y, c); });
    const double gain = rebuiltVariance > 0
                            ? std::clamp(std::sqrt(sourceVariance / rebuiltVariance), 0.5, 2.0)
                            : 1.0;

    // Together: shading and grain in the area, fading into the photograph round it.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = distance[size_t(y) * w + x];
            if (d > kFade)
                continue;
            const QPoint from = nearest[size_t(y) * w + x];
            const double a = 1.0 - d / (kFade + 1);
            double colour[3];
            for (int c = 0; c < 3; ++c)
                colour[c] = a * (lit.at(from.x(), from.y())[c] + gain * rebuiltGrain(x, y, c)) +
                            (1 - a) * photo.at(x, y)[c];
            if (d == 0)
                rebuilt.set(x, y);
            picture.setPixel(x, y,
                             qRgb(std::clamp(int(std::lround(colour[0])), 0, 255),
                                  std::clamp(int(std::lround(colour[1])), 0, 255),
                                  std::clamp(int(std::lround(colour[2])), 0, 255)));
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

// The areas picture: rebuilt forehead, photographed cheeks and forehead, other photographed face,
// carved away. The kept face loses its outermost pixel ring, where the carve blends with white.
QImage areasPicture(const Mask& kept, const Mask& rebuilt, const FaceParams& params)
{
    const Mask foreheadSkin = rasterize(QList<QPolygonF>{params.foreheadSkin});
    const Mask cheeks = rasterize(params.cheeks);
    QImage areas(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    areas.fill(0);
    for (int y = 0; y < areas.height(); ++y) {
        uchar* line = areas.scanLine(y);
        for (int x = 0; x < areas.width(); ++x) {
            bool inside = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inside = inside && kept(x + dx, y + dy);
            if (!inside)
                continue;
            line[x] = rebuilt(x, y) ? 255 : cheeks(x, y) ? 128 : foreheadSkin(x, y) ? 192 : 64;
        }
    }
    return areas;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString areasPath;
    if (argc >= 3 && std::strcmp(argv[1], "--areas") == 0) {
        areasPath = QString::fromLocal8Bit(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: lumisage-modelfaces [--areas AREAS.png] PARAMS PHOTODIR "
                             "OUT.eff [PREVIEW.png [PLACED.png]]\n");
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
    const Mask kept = rasterize(keptRegion());
    Mask rebuilt;
    rebuildForehead(face, params, kept, rebuilt);
    face = carve(face, params.erase);
    if (!areasPath.isEmpty() && !areasPicture(kept, rebuilt, params).save(areasPath)) {
        std::fprintf(stderr, "%s: cannot write the areas\n", qPrintable(areasPath));
        return 1;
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
