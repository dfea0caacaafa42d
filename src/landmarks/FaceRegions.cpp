#include "FaceRegions.h"

#include <QLineF>

#include <cmath>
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
    corners << leftCorner - along * (0.12 * width);
    corners << lerp(leftCorner, p[browLeft], kLidReach * 0.7);
    corners << lerp(upper1, p[browLeft + 1], kLidReach);
    corners << lerp(upper2, p[browLeft + 2], kLidReach);
    corners << lerp(rightCorner, p[browLeft + 3], kLidReach * 0.7);
    corners << rightCorner + along * (0.12 * width);
    corners << lower2 + down * (0.12 * width);
    corners << lower1 + down * (0.12 * width);
    return SmoothClosed(corners, kRegionPoints);
}

} // namespace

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
