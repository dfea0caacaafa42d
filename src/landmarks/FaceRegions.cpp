#include "FaceRegions.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

// How far each eye region reaches from the upper lid towards the brow (0 = lid, 1 = brow).
constexpr double kLidReach = 0.6;

// An eye region from the six eye points starting at `left` and the four brow points starting at
// `browLeft` that lie above the eye's left corner, upper lid and right corner.
QPolygonF eyeRegion(const FacePoints& p, int left, int browLeft)
{
    // Eye points in landmark order: left corner, two upper lid points, right corner, two lower
    // lid points from right to left. Brow points run left to right.
    const QPointF leftCorner = p[left];
    const QPointF upper1 = p[left + 1];
    const QPointF upper2 = p[left + 2];
    const QPointF rightCorner = p[left + 3];
    const QPointF lower2 = p[left + 4];
    const QPointF lower1 = p[left + 5];
    const double width = QLineF(leftCorner, rightCorner).length();
    const QPointF along = (rightCorner - leftCorner) / (width > 0 ? width : 1);
    const QPointF down(-along.y(), along.x());

    QPolygonF corners;
    // The corners reach a little beyond the eye, the lower edge just below the lower lid.
    corners << leftCorner - along * (0.22 * width);
    corners << lerp(leftCorner, p[browLeft], kLidReach * 0.7);
    corners << lerp(upper1, p[browLeft + 1], kLidReach);
    corners << lerp(upper2, p[browLeft + 2], kLidReach);
    corners << lerp(rightCorner, p[browLeft + 3], kLidReach * 0.7);
    corners << rightCorner + along * (0.22 * width);
    corners << lower2 + down * (0.12 * width);
    corners << lower1 + down * (0.12 * width);
    return SmoothClosed(corners, kRegionPoints);
}

// A colour in CIELAB: lightness, and the two colour axes.
struct Lab
{
    double L, a, b;
};

Lab labOf(QRgb rgb)
{
    auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(qRed(rgb)), g = linear(qGreen(rgb)), b = linear(qBlue(rgb));
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.9505;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.089;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The hue angle of a colour in CIELAB, in degrees: lips lie nearer red (small angles) than the
// skin around them, which lies nearer yellow; grey and near-grey (teeth, shadows) count as
// yellow, never as lip.
double lipHue(QRgb rgb)
{
    const Lab lab = labOf(rgb);
    if (std::hypot(lab.a, lab.b) < 6)
        return 90;
    return std::atan2(lab.b, lab.a) * 180 / M_PI;
}

// The value below which the given share of the values lie.
double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    const auto at = values.begin() +
                    static_cast<std::ptrdiff_t>(static_cast<double>(values.size() - 1) * share);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

double distanceToPolygon(const QPointF& p, const QPolygonF& polygon)
{
    double best = 1e9;
    for (int i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i];
        const QPointF b = polygon[(i + 1) % polygon.size()];
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        const double t =
            length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, QLineF(p, a + ab * t).length());
    }
    return best;
}

} // namespace

// Lips whose hue differs from the skin by less than this many degrees keep their landmarks.
constexpr double kMinLipContrast = 15;

FacePoints FitLipLine(const QImage& picture, const FacePoints& points)
{
    QPolygonF outer, inner;
    for (int i = 48; i < 60; ++i)
        outer << points[i];
    for (int i = 60; i < 68; ++i)
        inner << points[i];
    const double mouthWidth = QLineF(points[48], points[54]).length();
    if (picture.isNull() || mouthWidth < 8)
        return points;
    // How far a point may move, and how wide the ring of skin around the lips is.
    const double reach = std::max(2.0, 0.06 * mouthWidth);
    const double ring = std::max(3.0, 0.12 * mouthWidth);

    // The lip hue of every pixel around the mouth.
    const QRect area = outer.boundingRect()
                           .adjusted(-ring - 1, -ring - 1, ring + 1, ring + 1)
                           .toAlignedRect()
                           .intersected(picture.rect());
    if (area.width() < 3 || area.height() < 3)
        return points;
    const QImage rgb =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_RGB32);
    std::vector<double> hue(static_cast<size_t>(area.width() * area.height()));
    std::vector<double> lips, skin;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const double h = lipHue(line[x]);
            hue[static_cast<size_t>((y - area.top()) * area.width() + x - area.left())] = h;
            const QPointF p(x, y);
            if (outer.containsPoint(p, Qt::OddEvenFill)) {
                if (!inner.containsPoint(p, Qt::OddEvenFill))
                    lips.push_back(h);
            } else if (distanceToPolygon(p, outer) <= ring) {
                skin.push_back(h);
            }
        }
    }
    if (lips.size() < 20 || skin.size() < 20)
        return points;
    // The landmark lip line often takes in some skin, so the lip colour is taken from the reddest
    // quarter of the pixels inside it.
    const double lipRef = percentile(lips, 0.25);
    const double skinRef = percentile(skin, 0.5);
    if (skinRef - lipRef < kMinLipContrast)
        return points;
    const double threshold = (lipRef + skinRef) / 2;

    auto sample = [&](QPointF p) {
        const double fx = std::clamp(p.x() - area.left(), 0.0, area.width() - 1.0);
        const double fy = std::clamp(p.y() - area.top(), 0.0, area.height() - 1.0);
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const int x1 = std::min(x0 + 1, area.width() - 1), y1 = std::min(y0 + 1, area.height() - 1);
        const double wx = fx - x0, wy = fy - y0;
        auto at = [&](int x, int y) { return hue[static_cast<size_t>(y * area.width() + x)]; };
        return (at(x0, y0) * (1 - wx) + at(x1, y0) * wx) * (1 - wy) +
               (at(x0, y1) * (1 - wx) + at(x1, y1) * wx) * wy;
    };

    // Where, along a line from a point on the lips towards the skin (or the open mouth), lip
    // colour gives way: the crossing nearest the point, as an offset from it, if any.
    auto edgeOffset = [&](QPointF p, QPointF direction) -> std::optional<double> {
        constexpr double kStep = 0.25;
        std::optional<double> best;
        double previous = sample(p - direction * reach);
        for (double t = -reach + kStep; t <= reach + 1e-9; t += kStep) {
            const double current = sample(p + direction * t);
            if (previous < threshold && current >= threshold) {
                const double at = t - kStep * (current - threshold) / (current - previous);
                if (!best || std::abs(at) < std::abs(*best))
                    best = at;
            }
            previous = current;
        }
        return best;
    };
    // A point of a closed line moved along its normal; `away` says which side of the normal
    // leaves the lips: away from `from` (the outer line) or towards it (the inner line).
    FacePoints fitted = points;
    auto fit = [&](const QPolygonF& line, int first, int k, QPointF from, bool away) {
        const int n = static_cast<int>(line.size());
        const QPointF p = line[k];
        const QPointF tangent = line[(k + 1) % n] - line[(k + n - 1) % n];
        const double length = std::hypot(tangent.x(), tangent.y());
        if (length <= 0)
            return;
        QPointF normal(tangent.y() / length, -tangent.x() / length);
        if ((QPointF::dotProduct(normal, p - from) < 0) == away)
            normal = -normal;
        if (const std::optional<double> offset = edgeOffset(p, normal))
            fitted[static_cast<size_t>(first + k)] = p + normal * *offset;
    };
    // The outer line against the skin; the corners (48 and 54) stay.
    const QPointF centre = outer.boundingRect().center();
    for (int k = 1; k < 12; ++k)
        if (k != 6)
            fit(outer, 48, k, centre, true);
    // The inner line against the teeth of an open mouth; a closed mouth's lines stay together.
    const double opening = QLineF(points[62], points[66]).length();
    if (opening >= std::max(2.0, 0.05 * mouthWidth)) {
        const QPointF mouth = inner.boundingRect().center();
        for (int k : {1, 2, 3, 5, 6, 7})
            fit(inner, 60, k, mouth, false);
    }
    return fitted;
}

QPolygonF SmoothClosed(const QPolygonF& corners, int count)
{
    const int n = static_cast<int>(corners.size());
    if (n < 3 || count < 3)
        return corners;
    // A dense Catmull-Rom curve through the corners...
    constexpr int kSteps = 16;
    std::vector<QPointF> dense;
    dense.reserve(static_cast<size_t>(n * kSteps));
    for (int i = 0; i < n; ++i) {
        const QPointF& p0 = corners[(i + n - 1) % n];
        const QPointF& p1 = corners[i];
        const QPointF& p2 = corners[(i + 1) % n];
        const QPointF& p3 = corners[(i + 2) % n];
        for (int s = 0; s < kSteps; ++s) {
            const double t = static_cast<double>(s) / kSteps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            dense.push_back(0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                   (3 * p1 - p0 - 3 * p2 + p3) * t3));
        }
    }
    // ...walked at even steps along its length.
    std::vector<double> at(dense.size() + 1, 0.0);
    for (size_t i = 0; i < dense.size(); ++i)
        at[i + 1] = at[i] + QLineF(dense[i], dense[(i + 1) % dense.size()]).length();
    const double total = at.back();
    QPolygonF result;
    result.reserve(count);
    size_t segment = 0;
    for (int k = 0; k < count; ++k) {
        const double target = total * k / count;
        while (segment + 1 < dense.size() && at[segment + 1] < target)
            ++segment;
        const double length = at[segment + 1] - at[segment];
        const double t = length > 0 ? (target - at[segment]) / length : 0;
        result << lerp(dense[segment], dense[(segment + 1) % dense.size()], t);
    }
    return result;
}

ProposedRegions RegionsFromLandmarks(const FacePoints& p)
{
    ProposedRegions regions;
    // Eye points 36-41 with brow points 18-21; eye points 42-47 with brow points 22-25.
    regions.LeftEye = eyeRegion(p, 36, 18);
    regions.RightEye = eyeRegion(p, 42, 22);
    // The lips: the outer lip line, then, joined to it at the left corner, the inner line, so
    // that the alternate fill rule leaves an open mouth's teeth out of the region. A closed
    // mouth's inner line encloses nothing.
    QPolygonF outer;
    for (int i = 48; i < 60; ++i)
        outer << p[i];
    QPolygonF inner;
    for (int i = 60; i < 68; ++i)
        inner << p[i];
    const QPolygonF outerLine = SmoothClosed(outer, kLipOuterPoints);
    const QPolygonF innerLine = SmoothClosed(inner, kLipInnerPoints);
    regions.Lips = outerLine;
    regions.Lips << outerLine.first() << innerLine << innerLine.first();
    return regions;
}

namespace {

// Lightness and chroma in CIELAB.
struct LabLC
{
    double L;
    double C;
};

LabLC lightnessAndChroma(QRgb rgb)
{
    const Lab lab = labOf(rgb);
    return {lab.L, std::hypot(lab.a, lab.b)};
}

QImage rgbPicture(const QImage& picture)
{
    return picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
               ? picture
               : picture.convertToFormat(QImage::Format_RGB32);
}

double lumaAt(const QImage& rgb, int x, int y)
{
    const QRgb c = reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x];
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// An outline without its closing point, so that it can be smoothed and resampled again.
QPolygonF openOutline(QPolygonF polygon)
{
    while (polygon.size() > 1 && polygon.first() == polygon.last())
        polygon.removeLast();
    return polygon;
}

// The mouth opening inside the outer lip line as the picture shows it: the pixels that are
// teeth (lighter and greyer than the lips) or the dark inside of the mouth, joined to the
// landmarks' inner line. Its outline, or nothing for a closed mouth.
std::optional<QPolygonF> mouthOpening(const QImage& rgb, const FacePoints& p)
{
    QPolygonF outer, inner;
    for (int i = 48; i < 60; ++i)
        outer << p[i];
    for (int i = 60; i < 68; ++i)
        inner << p[i];
    const QRect area = outer.boundingRect().toAlignedRect().intersected(rgb.rect());
    if (area.width() < 6 || area.height() < 3)
        return std::nullopt;
    const int w = area.width(), h = area.height();
    std::vector<LabLC> lab(size_t(w) * h);
    std::vector<char> inOuter(size_t(w) * h), inInner(size_t(w) * h);
    std::vector<double> lipL, lipC;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPointF at(area.left() + x, area.top() + y);
            const size_t i = size_t(y) * w + x;
            lab[i] = lightnessAndChroma(
                reinterpret_cast<const QRgb*>(rgb.constScanLine(int(at.y())))[int(at.x())]);
            inOuter[i] = outer.containsPoint(at, Qt::OddEvenFill);
            inInner[i] = inner.containsPoint(at, Qt::OddEvenFill);
            if (inOuter[i] && !inInner[i]) {
                lipL.push_back(lab[i].L);
                lipC.push_back(lab[i].C);
            }
        }
    if (lipL.size() < 20)
        return std::nullopt;
    // The lips' own colour, from their most colourful pixels: between the landmarks' lines lie
    // the lips but also, in a wide smile, many teeth.
    const double lipChroma = percentile(lipC, 0.75);
    const double middleChroma = percentile(lipC, 0.5);
    std::vector<double> colourfulL;
    for (size_t k = 0; k < lipC.size(); ++k)
        if (lipC[k] >= middleChroma)
            colourfulL.push_back(lipL[k]);
    const double lipLight = percentile(colourfulL, 0.5);
    auto isOpening = [&](size_t i) {
        const bool teeth = lab[i].L > lipLight + 6 && lab[i].C < lipChroma * 0.6;
        // The dark inside of the mouth, not a crease of the lips, which stays lip red.
        const bool dark = lab[i].L < lipLight * 0.6 && lab[i].C < lipChroma * 0.8;
        return inOuter[i] && (teeth || dark);
    };
    // Grown from the landmarks' opening (and the line between the lips of a closed one) over
    // every touching opening pixel.
    std::vector<char> open(size_t(w) * h, 0);
    std::vector<int> todo;
    const QLineF between(p[60], p[64]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const QPointF at(area.left() + x, area.top() + y);
            const bool seed =
                inInner[i] ||
                distanceToPolygon(at, QPolygonF() << between.p1() << between.p2()) < 1.0;
            if (seed && isOpening(i)) {
                open[i] = 1;
                todo.push_back(int(i));
            }
        }
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % w, y = i / w;
        const int nx[4] = {x - 1, x + 1, x, x};
        const int ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h)
                continue;
            const size_t j = size_t(ny[k]) * w + nx[k];
            if (!open[j] && isOpening(j)) {
                open[j] = 1;
                todo.push_back(int(j));
            }
        }
    }
    // Its outline: in each column, the highest and the lowest pixel of the opening; a column
    // whose edge stands out from its neighbours' (a tooth's shadow, a glint, a crease joined to
    // the opening) takes the middle edge of the five around it.
    std::vector<double> top(size_t(w), -1), bottom(size_t(w), -1);
    int columns = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const size_t i = size_t(y) * w + x;
            if (!open[i] && !inInner[i])
                continue;
            if (top[size_t(x)] < 0)
                top[size_t(x)] = y;
            bottom[size_t(x)] = y;
        }
        columns += top[size_t(x)] >= 0;
    }
    if (columns < 3)
        return std::nullopt;
    auto middleOfFive = [&](const std::vector<double>& edge, int x) {
        std::vector<double> near;
        for (int dx = -2; dx <= 2; ++dx)
            if (x + dx >= 0 && x + dx < w && edge[size_t(x + dx)] >= 0)
                near.push_back(edge[size_t(x + dx)]);
        std::sort(near.begin(), near.end());
        return near[near.size() / 2];
    };
    std::vector<double> upperEdge(size_t(w), -1), lowerEdge(size_t(w), -1);
    for (int x = 0; x < w; ++x)
        if (top[size_t(x)] >= 0) {
            upperEdge[size_t(x)] = middleOfFive(top, x);
            lowerEdge[size_t(x)] = middleOfFive(bottom, x);
        }
    QPolygonF upper, lower;
    for (int x = 0; x < w; ++x) {
        if (top[size_t(x)] < 0)
            continue;
        // Beyond the outermost opening pixels of this column and its neighbours, so that all of
        // each lies inside the opening: a tooth's edge pixel never takes part of the lips'
        // colour, wherever the smoothed outline runs between columns.
        double high = upperEdge[size_t(x)], low = lowerEdge[size_t(x)];
        for (int dx : {-1, 1})
            if (x + dx >= 0 && x + dx < w && upperEdge[size_t(x + dx)] >= 0) {
                high = std::min(high, upperEdge[size_t(x + dx)]);
                low = std::max(low, lowerEdge[size_t(x + dx)]);
            }
        // A column's own edge a pixel beyond the middle of its neighbours' is the tooth's real
        // edge, not a stray one.
        if (top[size_t(x)] >= high - 1.5)
            high = std::min(high, top[size_t(x)]);
        if (bottom[size_t(x)] <= low + 1.5)
            low = std::max(low, bottom[size_t(x)]);
        upper << QPointF(area.left() + x, area.top() + high - 0.9);
        lower << QPointF(area.left() + x, area.top() + low + 0.9);
    }
    // The ends reach as far beyond the first and last columns.
    QPolygonF corners;
    corners << QPointF(upper.first().x() - 0.9, (upper.first().y() + lower.first().y()) / 2);
    corners << upper;
    corners << QPointF(upper.last().x() + 0.9, (upper.last().y() + lower.last().y()) / 2);
    for (qsizetype k = lower.size() - 1; k >= 0; --k)
        corners << lower[k];
    // More points than the landmarks' inner line has: an open smile is long and thin.
    return SmoothClosed(corners, kFittedOpeningPoints);
}

} // namespace

std::optional<QPolygonF> IrisRegion(const QImage& picture, const FacePoints& p, int first)
{
    if (picture.isNull())
        return std::nullopt;
    QPolygonF corners;
    for (int i = first; i < first + 6; ++i)
        corners << p[i];
    const double width = QLineF(p[first], p[first + 3]).length();
    if (width < 8)
        return std::nullopt;
    const QPolygonF opening = SmoothClosed(corners, 24);
    // An iris is about 0.45 of the eye's width across, whoever's eye it is.
    const double radius = std::max(2.0, 0.225 * width);
    const QRect box = opening.boundingRect().toAlignedRect().intersected(picture.rect());
    if (box.width() < 4 || box.height() < 2)
        return std::nullopt;
    const QImage rgb = rgbPicture(picture);
    // The opening's upper and lower edge in each column.
    const int columns = box.width();
    std::vector<double> top(size_t(columns), 1e9), bottom(size_t(columns), -1e9);
    for (int x = box.left(); x <= box.right(); ++x)
        for (double y = box.top(); y <= box.bottom(); y += 0.25)
            if (opening.containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
                top[size_t(x - box.left())] = std::min(top[size_t(x - box.left())], y);
                bottom[size_t(x - box.left())] = std::max(bottom[size_t(x - box.left())], y);
            }
    struct Pixel
    {
        QPointF at;
        double dark;
    };
    // The lashes and the shadow of the upper lid make a dark band just under the lid; it is left
    // out of the judging, or the disc would climb onto it.
    const double lashBand = std::max(1.0, 0.07 * width);
    std::vector<Pixel> inside;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (opening.containsPoint(QPointF(x, y), Qt::OddEvenFill) &&
                y >= top[size_t(x - box.left())] + lashBand)
                inside.push_back({QPointF(x, y), 255.0 - lumaAt(rgb, x, y)});
    if (inside.size() < 8)
        return std::nullopt;
    // The disc darkest against the rest of the opening: the iris against the white of the eye.
    // Its centre lies about halfway down the opening; a lid may cover its top or bottom.
    double best = -1e9;
    QPointF centre = opening.boundingRect().center();
    for (double cx = box.left(); cx <= box.right(); cx += 0.5) {
        const size_t column = size_t(std::clamp(int(std::lround(cx)) - box.left(), 0, columns - 1));
        if (bottom[column] < top[column])
            continue;
        const double height = bottom[column] - top[column];
        for (double cy = top[column] + 0.35 * height; cy <= top[column] + 0.7 * height; cy += 0.5) {
            const QPointF c(cx, cy);
            double in = 0, out = 0;
            int nIn = 0, nOut = 0;
            for (const Pixel& px : inside) {
                const QPointF d = px.at - c;
                if (d.x() * d.x() + d.y() * d.y() <= radius * radius) {
                    in += px.dark;
                    ++nIn;
                } else {
                    out += px.dark;
                    ++nOut;
                }
            }
            if (nIn < 3)
                continue;
            // A disc that leaves no white beside it (an eye half shut) is judged on its own
            // darkness.
            const double score = in / nIn - (nOut ? out / nOut : 0.0);
            if (score > best) {
                best = score;
                centre = c;
            }
        }
    }
    QPolygonF disc;
    constexpr int kDiscPoints = 48;
    for (int k = 0; k < kDiscPoints; ++k) {
        const double a = 2 * M_PI * k / kDiscPoints;
        disc << centre + QPointF(std::cos(a), std::sin(a)) * radius;
    }
    const QPolygonF cut = openOutline(disc.intersected(opening));
    if (cut.size() < 3)
        return std::nullopt;
    return SmoothClosed(cut, kRegionPoints);
}

QPolygonF ProposeLips(const QImage& picture, const FacePoints& points)
{
    if (picture.isNull())
        return RegionsFromLandmarks(points).Lips;
    const FacePoints fitted = FitLipLine(picture, points);
    QPolygonF outer;
    for (int i = 48; i < 60; ++i)
        outer << fitted[i];
    const QPolygonF outerLine = SmoothClosed(outer, kLipOuterPoints);
    const std::optional<QPolygonF> opening = mouthOpening(rgbPicture(picture), fitted);
    if (!opening)
        return RegionsFromLandmarks(fitted).Lips;
    QPolygonF lips = outerLine;
    lips << outerLine.first() << *opening << opening->first();
    return lips;
}

ProposedRegions ProposeRegions(const QImage& picture, const FacePoints& points)
{
    if (picture.isNull())
        return RegionsFromLandmarks(points);
    const FacePoints fitted = FitLipLine(picture, points);
    ProposedRegions regions = RegionsFromLandmarks(fitted);
    if (const std::optional<QPolygonF> iris = IrisRegion(picture, fitted, 36))
        regions.LeftEye = *iris;
    if (const std::optional<QPolygonF> iris = IrisRegion(picture, fitted, 42))
        regions.RightEye = *iris;
    regions.Lips = ProposeLips(picture, points);
    return regions;
}

namespace {

// The head's width at the temples, from the top ends of the face outline (0, 16) and the outer
// ends of the brows (17, 26), which lie a little inside the head's sides.
double templeWidth(const FacePoints& p)
{
    return (QLineF(p[0], p[16]).length() + 1.05 * QLineF(p[17], p[26]).length()) / 2;
}

// The model head of the catalogue, as the landmarks find it on the model faces made under the
// oval shape: its temple width so measured, its eye line and its middle.
constexpr double kModelTempleWidth = 102.7;
constexpr double kModelEyeY = 156.0;
constexpr double kModelCentreX = 114.0;

} // namespace

QRect HairBoundsForFace(const FacePoints& p)
{
    const double width = templeWidth(p);
    if (!(width > 1))
        return {};
    const double scale = width / kModelTempleWidth;
    double eyeY = 0;
    for (int i = 36; i < 48; ++i)
        eyeY += p[i].y() / 12;
    // The head's middle: between the temples and between the eyes, which a turned head moves
    // apart; the mean of the two.
    const double centreX = ((p[0].x() + p[16].x()) / 2 + (p[39].x() + p[42].x()) / 2) / 2;
    const double left = centreX - kModelCentreX * scale;
    const double top = eyeY - kModelEyeY * scale;
    return QRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(228 * scale)),
                 int(std::lround(314 * scale)));
}
