#include "FaceRegions.h"

#include <QLineF>

#include <algorithm>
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

// The hue angle of a colour in CIELAB, in degrees: lips lie nearer red (small angles) than the
// skin around them, which lies nearer yellow; grey and near-grey (teeth, shadows) count as
// yellow, never as lip.
double lipHue(QRgb rgb)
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
    const double a = 500 * (f(x) - f(y));
    const double bStar = 200 * (f(y) - f(z));
    if (std::hypot(a, bStar) < 6)
        return 90;
    return std::atan2(bStar, a) * 180 / M_PI;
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
