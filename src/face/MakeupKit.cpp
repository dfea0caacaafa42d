#include "MakeupKit.h"

#include "FaceRegions.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

// Every area is worked out per pixel from the landmarks, with pixel (x, y) sampled at its centre,
// which is landmark point (x, y). Nothing is drawn with QPainter, so the keep-out tests below
// (QPolygonF::containsPoint on the landmark outlines) decide exactly the pixels a user would
// call "inside the eye" or "on the lips".

namespace {

constexpr int kVariants = 6; // eyeliner: three widths, with and without a wing

int areaIndex(const KitStepSettings& s)
{
    int variant = 0;
    if (s.Step == KitStep::Eyeliner)
        variant = (std::clamp(s.LinerWidth, 1, 3) - 1) * 2 + (s.LinerWing ? 1 : 0);
    return int(s.Step) * kVariants + variant;
}
// The teeth keep two picture-independent masks: the inside of the inner lip line, and the lips.
constexpr int kTeethInside = int(KitStep::Teeth) * kVariants;
constexpr int kTeethLips = kTeethInside + 1;

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QPolygonF outline(const FacePoints& p, int first, int last)
{
    QPolygonF poly;
    for (int i = first; i <= last; ++i)
        poly << p[i];
    return poly;
}

QPolygonF convexHull(QPolygonF points)
{
    std::sort(points.begin(), points.end(), [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (points.size() < 3)
        return points;
    auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QPolygonF hull(2 * points.size());
    qsizetype k = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (qsizetype i = points.size() - 2, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = dot(ab, ab);
    const double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::sqrt(dot(d, d));
}

// Distance from a closed outline, 0 inside it.
double distanceOutside(const QPolygonF& poly, QPointF p)
{
    if (poly.containsPoint(p, Qt::OddEvenFill))
        return 0;
    double best = 1e9;
    for (qsizetype i = 0; i < poly.size(); ++i)
        best = std::min(best, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

// A height profile h(u) through samples sorted by u: a Catmull-Rom curve between the samples,
// continued straight (extrapolate) or level (clamp) beyond the ends.
class Profile
{
public:
    explicit Profile(std::vector<QPointF> samples, bool extrapolate)
        : m_s(std::move(samples)), m_extrapolate(extrapolate)
    {
        std::sort(m_s.begin(), m_s.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
        // Samples at the same u would divide by zero below.
        for (size_t i = 1; i < m_s.size(); ++i)
            if (m_s[i].x() <= m_s[i - 1].x())
                m_s[i].rx() = m_s[i - 1].x() + 1e-3;
    }

    double at(double u) const
    {
        const size_t n = m_s.size();
        if (u <= m_s.front().x())
            return m_s.front().y() + (m_extrapolate ? slope(0) * (u - m_s.front().x()) : 0);
        if (u >= m_s.back().x())
            return m_s.back().y() + (m_extrapolate ? slope(n - 1) * (u - m_s.back().x()) : 0);
        size_t i = 0;
        while (u > m_s[i + 1].x())
            ++i;
        const double u0 = m_s[i].x(), u1 = m_s[i + 1].x();
        const double span = u1 - u0;
        const double t = (u - u0) / span;
        const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
        const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
        return h00 * m_s[i].y() + h10 * span * slope(i) + h01 * m_s[i + 1].y() +
               h11 * span * slope(i + 1);
    }
    double first() const { return m_s.front().x(); }
    double last() const { return m_s.back().x(); }

private:
    double slope(size_t i) const
    {
        const size_t a = i == 0 ? 0 : i - 1;
        const size_t b = std::min(i + 1, m_s.size() - 1);
        return (m_s[b].y() - m_s[a].y()) / (m_s[b].x() - m_s[a].x());
    }
    std::vector<QPointF> m_s;
    bool m_extrapolate;
};

// One eye and its brow in a frame of their own: u runs from the inner corner (0) to the outer
// corner (width), h is the height above that line towards the brow. Faces that lean a little
// keep their make-up along the eye.
struct Eye
{
    QPointF origin, along, up;
    double width = 1;
    QPolygonF opening;
    std::vector<QPointF> lash; // (u, h) of the upper lash line, inner to outer corner
    std::vector<QPointF> brow; // (u, h) of the brow points, inner to outer end

    QPointF local(QPointF p) const
    {
        const QPointF d = p - origin;
        return {dot(d, along), dot(d, up)};
    }
    QPointF global(double u, double h) const { return origin + along * u + up * h; }
};

Eye eyeOf(const FacePoints& p, bool left)
{
    // The eye on the left of the picture (36-41) has its outer corner at 36; the other (42-47)
    // at 45. Brows run 17-21 and 22-26 from left to right.
    const int inner = left ? 39 : 42, outer = left ? 36 : 45;
    const int upper[2] = {left ? 38 : 43, left ? 37 : 44};
    Eye e;
    e.origin = p[inner];
    const QPointF axis = p[outer] - p[inner];
    e.width = std::max(1.0, std::sqrt(dot(axis, axis)));
    e.along = axis / e.width;
    e.up = QPointF(e.along.y(), -e.along.x());
    QPointF browCentre(0, 0);
    for (int i = 0; i < 5; ++i)
        browCentre += p[(left ? 17 : 22) + i] / 5;
    if (dot(browCentre - e.origin, e.up) < 0)
        e.up = -e.up;
    e.opening = outline(p, left ? 36 : 42, left ? 41 : 47);
    for (int i : {inner, upper[0], upper[1], outer})
        e.lash.push_back(e.local(p[i]));
    for (int i = 0; i < 5; ++i)
        e.brow.push_back(e.local(p[left ? 21 - i : 22 + i]));
    return e;
}

QRect boxOf(const QPolygonF& poly, double margin, QSize size)
{
    const QRectF r = poly.boundingRect().adjusted(-margin, -margin, margin, margin);
    return QRect(QPoint(int(std::floor(r.left())), int(std::floor(r.top()))),
                 QPoint(int(std::ceil(r.right())), int(std::ceil(r.bottom()))))
        .intersected(QRect(QPoint(0, 0), size));
}

QImage emptyMask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    return mask;
}

// Fills the mask over `box` with value(x, y) in 0..1, keeping the larger where two fills meet.
template <typename F> void fill(QImage& mask, QRect box, F value)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const double v = value(QPointF(x, y));
            if (v <= 0)
                continue;
            const int level = std::clamp(int(std::lround(v * 255)), 0, 255);
            row[x] = uchar(std::max<int>(row[x], level));
        }
    }
}

// Clears every pixel whose centre lies inside the outline.
void clearInside(QImage& mask, const QPolygonF& poly)
{
    const QRect box = boxOf(poly, 1, mask.size());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = box.left(); x <= box.right(); ++x)
            if (row[x] && poly.containsPoint(QPointF(x, y), Qt::OddEvenFill))
                row[x] = 0;
    }
}

// The upper lid of one eye: from the lash line most of the way up to the brow, strongest at
// the lash line and fading upwards, reaching a little past the outer corner.
void eyeshadow(QImage& mask, const Eye& e)
{
    const Profile lash(e.lash, true);
    const Profile brow(e.brow, false);
    const double w = e.width;
    QPolygonF reach;
    for (double u : {-0.15 * w, 0.5 * w, 1.3 * w})
        reach << e.global(u, lash.at(u) - 0.2 * w) << e.global(u, brow.at(u));
    fill(mask, boxOf(reach, 2, mask.size()), [&](QPointF p) {
        const QPointF l = e.local(p);
        const double u = l.x(), h = l.y();
        // Beyond the corners the lash line is carried on level with the corner, so the shadow
        // never runs down the side of the eye.
        const double hl = lash.at(std::clamp(u, 0.0, w));
        const double top = hl + 0.7 * (brow.at(u) - hl);
        if (top <= hl + 1)
            return 0.0;
        // Over the eye the shadow reaches a pixel past the smooth lash line, down to the
        // opening's own outline (whose pixels are cleared afterwards).
        const bool overEye = u > 0 && u < w;
        if (h < hl - (overEye ? 1.5 : 0.0)) {
            // A soft smudge under the lower lash line, strongest at the outer corner, as a
            // shadow is blended in; pixels of the eye itself are cleared afterwards.
            const double lower = -0.28 * w;
            if (!overEye || h < lower)
                return 0.0;
            const double under =
                smoothstep(lower, lower + 0.12 * w, h) * smoothstep(0.3 * w, 0.95 * w, u);
            return 0.3 * under;
        }
        const double s = (h - hl) / (top - hl);
        if (s >= 1)
            return 0.0;
        const double rise = 1 - smoothstep(0, 1, s);
        const double across =
            smoothstep(-0.1 * w, 0.2 * w, u) * (1 - smoothstep(0.9 * w, 1.28 * w, u));
        return rise * across;
    });
}

// Coverage of the pixel whose centre is at height h by the band [from, to] of heights.
double coverage(double h, double from, double to)
{
    return std::clamp(std::min(to, h + 0.5) - std::max(from, h - 0.5), 0.0, 1.0);
}

// A line on the lash line, `width` pixels thick, thinner towards the inner corner; the wing
// carries on from the outer corner, out and up, to a point.
void eyeliner(QImage& mask, const Eye& e, double width, bool wing)
{
    const Profile lash(e.lash, true);
    const double w = e.width;
    const double wingLength = wing ? 0.38 * w : 0;
    const double wingRise = std::tan(22 * M_PI / 180);
    // Beyond the outer corner the wing leaves the lash line's own direction and rises.
    const double cornerH = lash.at(w);
    QPolygonF reach;
    for (double u : {-1.0, 0.5 * w, w + wingLength + 1})
        reach << e.global(u, lash.at(u) - 2) << e.global(u, lash.at(u) + width + 2);
    reach << e.global(w + wingLength + 1, cornerH + wingLength * wingRise + 2);
    fill(mask, boxOf(reach, 2, mask.size()), [&](QPointF p) {
        const QPointF l = e.local(p);
        const double u = l.x(), h = l.y();
        if (u < -0.5 || u > w + wingLength + 0.5)
            return 0.0;
        double base, thick;
        if (u <= w) {
            base = lash.at(u);
            thick = width * (0.45 + 0.55 * smoothstep(0, 0.45 * w, u));
            if (!wing) // a short soft end at the outer corner
                thick *= 1 - 0.5 * smoothstep(0.85 * w, w, u);
        } else {
            const double t = (u - w) / wingLength;
            base = cornerH + (u - w) * wingRise;
            thick = width * (1 - t);
        }
        // The band starts half a pixel under the lash line so no skin shows between the line
        // and the eye; pixels of the eye itself are cleared afterwards.
        const double c = coverage(h, base - 0.5, base + thick);
        return c * smoothstep(0.05 * w, 0.3 * w, u);
    });
}

// A band along the brow points, full at the head and tapering to the tail, slightly wider than
// a sparse brow so the gaps between the hairs fill in.
void brow(QImage& mask, const Eye& e)
{
    const Profile line(e.brow, false);
    const double u0 = line.first(), u1 = line.last();
    const double length = std::max(1.0, u1 - u0);
    const double head = 0.15 * e.width, tail = 0.06 * e.width;
    QPolygonF reach;
    for (double u : {u0 - 2, (u0 + u1) / 2, u1 + 2})
        reach << e.global(u, line.at(u) - 2 * head - 2) << e.global(u, line.at(u) + 2);
    fill(mask, boxOf(reach, 2, mask.size()), [&](QPointF p) {
        const QPointF l = e.local(p);
        const double t = (l.x() - u0) / length;
        if (t < -0.05 || t > 1.02)
            return 0.0;
        const double half = head + (tail - head) * std::clamp(t, 0.0, 1.0);
        // The brow points lie along the upper edge of the brow: the band sits below them.
        const double centre = line.at(l.x()) - 0.7 * half;
        const double d = std::abs(l.y() - centre);
        const double edge = 1 - smoothstep(half - 0.7, half + 0.7, d);
        return edge * smoothstep(-0.05, 0.08, t) * (1 - smoothstep(0.9, 1.02, t));
    });
}

// A soft oval on one cheekbone: under the outer half of the eye, between the jaw line and the
// nose, tilted up towards the temple. Zero on and near the eyes, the nose, the lips and the jaw.
void blush(QImage& mask, const FacePoints& p, bool left, const QList<QPolygonF>& keepOut,
           const QPolygonF& face)
{
    const QPointF faceAxis = p[16] - p[0];
    const double faceWidth = std::max(1.0, std::sqrt(dot(faceAxis, faceAxis)));
    const QPointF across = faceAxis / faceWidth;
    const QPointF down(-across.y(), across.x());
    const int outerEye = left ? 36 : 45, lowerLid = left ? 41 : 46;
    const int jaw = left ? 2 : 14, nose = left ? 31 : 35;
    // Level: on the apple of the cheek, below the lower lid, most of the way to the nostril;
    // higher, it reaches the rims of glasses.
    const double eyeLevel = dot(p[lowerLid], down), noseLevel = dot(p[nose], down);
    const double level = eyeLevel + 0.8 * (noseLevel - eyeLevel);
    // Across: between the jaw outline and the nose, towards the outer eye corner.
    const double jawX = dot(p[jaw], across), noseX = dot(p[nose], across);
    const double eyeX = dot(p[outerEye], across);
    const double x = 0.65 * (0.5 * (jawX + noseX)) + 0.35 * eyeX;
    const QPointF centre = across * x + down * level;
    const double rx = 0.17 * faceWidth, ry = 0.11 * faceWidth;
    const double tilt = (left ? 1 : -1) * 18 * M_PI / 180; // outer end up
    const QPointF major = across * std::cos(tilt) + down * std::sin(tilt);
    const QPointF minor(-major.y(), major.x());
    const double margin = 0.03 * faceWidth;

    QPolygonF reach;
    reach << centre - major * rx - minor * ry << centre + major * rx - minor * ry
          << centre + major * rx + minor * ry << centre - major * rx + minor * ry;
    fill(mask, boxOf(reach, 1, mask.size()), [&](QPointF q) {
        const QPointF d = q - centre;
        const double a = dot(d, major) / rx, b = dot(d, minor) / ry;
        const double r2 = a * a + b * b;
        if (r2 >= 1)
            return 0.0;
        double v = (1 - r2) * (1 - r2);
        // Fades out before the jaw outline and around the eyes, nose and lips.
        if (!face.containsPoint(q, Qt::OddEvenFill))
            return 0.0;
        double jawDistance = 1e9;
        for (int i = 0; i < 16; ++i)
            jawDistance = std::min(jawDistance, segmentDistance(q, p[i], p[i + 1]));
        v *= smoothstep(margin, 2.5 * margin, jawDistance);
        for (const QPolygonF& poly : keepOut)
            if (v > 0)
                v *= smoothstep(margin * 0.5, 2 * margin, distanceOutside(poly, q));
        return v;
    });
}

// Upper lashes made darker and fuller: a dark base along the lash line and short strokes that
// rise from it, curving outwards, longer towards the outer corner.
void mascara(QImage& mask, const Eye& e)
{
    const Profile lash(e.lash, true);
    const double w = e.width;
    QPolygonF reach;
    for (double u : {-1.0, 0.5 * w, 1.15 * w})
        reach << e.global(u, lash.at(u) - 2) << e.global(u, lash.at(u) + 0.3 * w + 2);
    const double spacing = std::max(0.9, 0.045 * w);
    fill(mask, boxOf(reach, 2, mask.size()), [&](QPointF p) {
        const QPointF l = e.local(p);
        const double u = l.x(), h = l.y();
        if (u < 0.05 * w || u > 1.12 * w)
            return 0.0;
        const double base = lash.at(std::min(u, w));
        // The lash line itself, a pixel thick.
        double v = coverage(h, base - 0.5, base + 0.9) * smoothstep(0.05 * w, 0.25 * w, u);
        // The nearest strokes: each rises from the lash line at its own u.
        const int k0 = int(std::floor(u / spacing)) - 3;
        for (int k = k0; k <= k0 + 4; ++k) {
            const double su = k * spacing;
            if (su < 0.1 * w || su > w)
                continue;
            const double length = w * (0.09 + 0.09 * smoothstep(0.2 * w, 0.9 * w, su));
            const double lean = 0.35 + 0.6 * su / w; // outwards, more at the outer corner
            const QPointF from(su, lash.at(su));
            const QPointF to(su + lean * length, lash.at(su) + length);
            const double d = segmentDistance(QPointF(u, h), from, to);
            // Thick at the root, fine at the tip.
            const double along = std::clamp(dot(QPointF(u, h) - from, to - from) /
                                                std::max(1e-6, dot(to - from, to - from)),
                                            0.0, 1.0);
            const double half = 0.45 - 0.25 * along;
            v = std::max(v, 0.85 * (1 - smoothstep(half - 0.3, half + 0.3, d)));
        }
        return v;
    });
}

// A soft stroke of weight 1 along the segment from `a` to `b`, `half` wide either side, fading
// over the same again.
double stroke(QPointF p, QPointF a, QPointF b, double half)
{
    // Blended out as a brush does: a Gaussian across, long soft tapers at both ends.
    const double length2 = std::max(1e-6, dot(b - a, b - a));
    const double t = dot(p - a, b - a) / length2;
    const double along = std::clamp(t, 0.0, 1.0);
    const QPointF nearest = a + (b - a) * along;
    const double d2 = dot(p - nearest, p - nearest);
    const double sigma = 0.55 * half;
    const double ends = smoothstep(-0.25, 0.3, t) * (1 - smoothstep(0.7, 1.25, t));
    return std::exp(-d2 / (2 * sigma * sigma)) * ends;
}

// Shade under each cheekbone, from near the ear towards the corner of the mouth, and down both
// sides of the nose.
void contour(QImage& mask, const FacePoints& p, const QList<QPolygonF>& keepOut,
             const QPolygonF& face)
{
    const double faceWidth = std::max(1.0, QLineF(p[0], p[16]).length());
    const double half = 0.08 * faceWidth;
    const QPointF mouthLeft = p[48], mouthRight = p[54];
    // Under the cheekbone: from the jaw line level with the nose tip, two thirds of the way
    // towards the mouth corner and a little up.
    const QPointF lift(0, -0.04 * faceWidth);
    const QPointF leftFrom = p[2] + (p[1] - p[2]) * 0.5 + (p[31] - p[2]) * 0.08;
    const QPointF leftTo = leftFrom + (mouthLeft - leftFrom) * 0.55 + lift;
    const QPointF rightFrom = p[14] + (p[15] - p[14]) * 0.5 + (p[35] - p[14]) * 0.08;
    const QPointF rightTo = rightFrom + (mouthRight - rightFrom) * 0.55 + lift;
    // Beside the nose: from the inner brow ends down to above the nostrils.
    const double noseSide = 0.07 * faceWidth;
    const QPointF bridgeTop = p[27], bridgeBottom = p[30];
    const QPointF sideStep(noseSide, 0);
    QPolygonF reach = face;
    fill(mask, boxOf(reach, 1, mask.size()), [&](QPointF q) {
        if (!face.containsPoint(q, Qt::OddEvenFill))
            return 0.0;
        double v = std::max(stroke(q, leftFrom, leftTo, half), stroke(q, rightFrom, rightTo, half));
        v = std::max(
            v, 0.6 * stroke(q, bridgeTop - sideStep, bridgeBottom - sideStep * 0.8, 0.35 * half));
        v = std::max(
            v, 0.6 * stroke(q, bridgeTop + sideStep, bridgeBottom + sideStep * 0.8, 0.35 * half));
        for (const QPolygonF& poly : keepOut)
            if (v > 0)
                v *= smoothstep(0.5, 0.02 * faceWidth, distanceOutside(poly, q));
        return v;
    });
}

// Light on the tops of the cheekbones, down the bridge of the nose, under the brow tails and
// on the bow of the upper lip.
void highlight(QImage& mask, const FacePoints& p, const QList<QPolygonF>& keepOut,
               const QPolygonF& face)
{
    const double faceWidth = std::max(1.0, QLineF(p[0], p[16]).length());
    const double eyeWidth = std::max(1.0, QLineF(p[36], p[39]).length());
    const QPointF below(0, 0.55 * eyeWidth);
    // Cheekbones: under the outer half of each eye, towards the temple.
    const QPointF leftCheek = (p[36] + p[41]) / 2 + below, rightCheek = (p[45] + p[46]) / 2 + below;
    const QPointF out(0.45 * eyeWidth, -0.2 * eyeWidth);
    const QPointF outRight(-out.x(), out.y());
    const double half = 0.06 * faceWidth;
    // Brow bones under the brow tails.
    const QPointF leftBrow = p[18] + (p[37] - p[18]) * 0.45,
                  leftBrowEnd = p[17] + (p[36] - p[17]) * 0.4;
    const QPointF rightBrow = p[25] + (p[44] - p[25]) * 0.45,
                  rightBrowEnd = p[26] + (p[45] - p[26]) * 0.4;
    fill(mask, boxOf(face, 1, mask.size()), [&](QPointF q) {
        if (!face.containsPoint(q, Qt::OddEvenFill))
            return 0.0;
        double v = std::max(stroke(q, leftCheek - out, leftCheek + out, half),
                            stroke(q, rightCheek - outRight, rightCheek + outRight, half));
        v = std::max(v, 0.8 * stroke(q, p[27] + (p[28] - p[27]) * 0.3, p[30], 0.45 * half));
        v = std::max(v, 0.6 * stroke(q, leftBrow, leftBrowEnd, 0.5 * half));
        v = std::max(v, 0.6 * stroke(q, rightBrow, rightBrowEnd, 0.5 * half));
        // The bow of the upper lip: just above its middle.
        const QPointF bow = p[51] + (p[51] - p[62]) * 0.35;
        v = std::max(v, 0.7 * stroke(q, bow - QPointF(0.08 * eyeWidth * 2, 0),
                                     bow + QPointF(0.08 * eyeWidth * 2, 0), 0.25 * half));
        for (const QPolygonF& poly : keepOut)
            if (v > 0)
                v *= smoothstep(0.3, 0.015 * faceWidth, distanceOutside(poly, q));
        return v;
    });
}

// The lightness a pixel's colour is judged by (0..255), the same weights as SetLum below.
inline int lightnessOf(int r, int g, int b)
{
    return (r * 77 + g * 151 + b * 28) >> 8;
}

struct Rgb
{
    double r, g, b;
};

// The colour's hue and saturation at lightness `l` (0..1), as a painter's "colour" blend does.
Rgb withLightness(Rgb c, double l)
{
    auto lum = [](Rgb x) { return (77 * x.r + 151 * x.g + 28 * x.b) / 256; };
    const double d = l - lum(c);
    Rgb o{c.r + d, c.g + d, c.b + d};
    const double lo = lum(o);
    const double mn = std::min({o.r, o.g, o.b}), mx = std::max({o.r, o.g, o.b});
    auto squeeze = [&](double v) {
        if (mn < 0)
            v = lo + (v - lo) * lo / (lo - mn);
        if (mx > 1)
            v = lo + (v - lo) * (1 - lo) / (mx - lo);
        return v;
    };
    if (mn < 0 || mx > 1)
        o = {squeeze(o.r), squeeze(o.g), squeeze(o.b)};
    return o;
}

double softLight(double b, double s)
{
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

double hardLight(double b, double s)
{
    return s <= 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s);
}

// How each step lays its colour on the skin. The result's lightness always follows the pixel's
// own (`soft` of soft light against hard light), so pores, hairs and shading show through.
struct Blend
{
    double strength; // the weight at intensity 100 in the middle of the area
    double hard;     // 0 = soft light, 1 = hard light
};

Blend blendOf(KitStep step)
{
    switch (step) {
    case KitStep::Blush:
        return {0.7, 0.0};
    case KitStep::Eyeshadow:
        return {0.75, 0.55};
    case KitStep::Eyeliner:
        return {0.95, 1.0};
    case KitStep::Brows:
        return {0.65, 0.6};
    case KitStep::Teeth:
        return {0.85, 0.0};
    case KitStep::Lipstick:
        return {0.9, 0.35};
    case KitStep::LipLiner:
        return {0.9, 0.7};
    case KitStep::EyeColour:
        return {0.85, 0.0};
    case KitStep::Foundation:
        return {0.8, 0.0};
    case KitStep::Mascara:
        return {0.95, 1.0};
    case KitStep::Contour:
        return {0.85, 0.5};
    case KitStep::Highlight:
        return {0.6, 0.0};
    }
    return {0.5, 0};
}

// What each lightness of skin becomes at full weight: looked up per pixel, so a step costs a
// table of 256 colours and one mix per pixel of its area.
std::array<QRgb, 256> targetTable(KitStep step, TColor colour)
{
    const Blend blend = blendOf(step);
    const Rgb c{RedOf(colour) / 255.0, GreenOf(colour) / 255.0, BlueOf(colour) / 255.0};
    const double lc = (77 * c.r + 151 * c.g + 28 * c.b) / 256;
    std::array<QRgb, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double l = i / 255.0;
        double target = softLight(l, lc) * (1 - blend.hard) + hardLight(l, lc) * blend.hard;
        if (step == KitStep::Teeth) // whiter, never darker than the tooth was
            target = std::max(target, l + 0.25 * (1 - l) * lc);
        // Coloured lenses: the iris takes the colour's hue and some of its lightness, and keeps
        // its own pattern of light and dark.
        if (step == KitStep::EyeColour)
            target = 0.55 * l + 0.45 * lc + 0.35 * (l - 0.35);
        // Highlight only ever lightens.
        if (step == KitStep::Highlight)
            target = std::max(l, target);
        // Contour only ever shades.
        if (step == KitStep::Contour)
            target = std::min(l, target);
        const Rgb o = withLightness(c, std::clamp(target, 0.0, 1.0));
        auto byte = [](double v) { return std::clamp(int(std::lround(v * 255)), 0, 255); };
        table[i] = qRgb(byte(o.r), byte(o.g), byte(o.b));
    }
    return table;
}

QRect nonZeroBox(const QImage& mask)
{
    int left = mask.width(), top = mask.height(), right = -1, bottom = -1;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            if (row[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The middle value of a histogram of `count` entries.
int median(const std::array<int, 256>& histogram, int count)
{
    int seen = 0;
    for (int i = 0; i < 256; ++i) {
        seen += histogram[i];
        if (2 * seen >= count)
            return i;
    }
    return 255;
}

// A hash of the picture's pixels inside `box`: an area made from the picture is kept while it
// stays the same.
quint64 hashOf(const QImage& picture, QRect box)
{
    quint64 h = 1469598103934665603ull;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            h ^= row[x] & 0xffffffu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// The share of the pixel at `p` (four samples) that lies inside: `in` decides a point.
template <typename F> double covered(QPointF p, F in)
{
    int n = 0;
    for (double dy : {-0.25, 0.25})
        for (double dx : {-0.25, 0.25})
            n += in(p + QPointF(dx, dy)) ? 1 : 0;
    return n / 4.0;
}

// CIELAB lightness, a and b of a colour.
struct Lab
{
    double L, a, b;
};

Lab labOf(QRgb rgb)
{
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (int c = 0; c < 256; ++c) {
            const double v = c / 255.0;
            table[size_t(c)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    const double r = linear[size_t(qRed(rgb))], g = linear[size_t(qGreen(rgb))],
                 b = linear[size_t(qBlue(rgb))];
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.9505;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.089;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The face from the jaw up over the forehead: the jaw line, then the brows raised by a third
// of the face's width.
QPolygonF faceWithForehead(const FacePoints& p)
{
    QPolygonF face = outline(p, 0, 16);
    const QPointF up(0, -0.3 * QLineF(p[0], p[16]).length());
    for (int i = 26; i >= 17; --i)
        face << p[i] + up * (i == 26 || i == 17 ? 0.4 : 1.0);
    return face;
}

// A separable box blur, run twice (close to a Gaussian of sigma ~ radius / 1.4), over one
// channel of a plane.
void boxBlur(std::vector<float>& plane, int width, int height, int radius)
{
    if (radius < 1)
        return;
    std::vector<float> line(size_t(std::max(width, height)));
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < height; ++y) {
            float* row = &plane[size_t(y) * width];
            double sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += row[std::clamp(x, 0, width - 1)];
            for (int x = 0; x < width; ++x) {
                line[size_t(x)] = float(sum / (2 * radius + 1));
                sum += row[std::clamp(x + radius + 1, 0, width - 1)] -
                       row[std::clamp(x - radius, 0, width - 1)];
            }
            std::copy(line.begin(), line.begin() + width, row);
        }
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += plane[size_t(std::clamp(y, 0, height - 1)) * width + x];
            for (int y = 0; y < height; ++y) {
                line[size_t(y)] = float(sum / (2 * radius + 1));
                sum += plane[size_t(std::clamp(y + radius + 1, 0, height - 1)) * width + x] -
                       plane[size_t(std::clamp(y - radius, 0, height - 1)) * width + x];
            }
            for (int y = 0; y < height; ++y)
                plane[size_t(y) * width + x] = line[size_t(y)];
        }
    }
}

} // namespace

const QList<KitLook>& KitLooks()
{
    auto step = [](KitStep s, int r, int g, int b, int intensity, int width = 2,
                   bool wing = false) {
        KitStepSettings k;
        k.Step = s;
        k.Colour = MakeColorValue(r, g, b);
        k.Intensity = intensity;
        k.LinerWidth = width;
        k.LinerWing = wing;
        return k;
    };
    auto lips = [](int r, int g, int b, int intensity, LipFinish finish) {
        KitStepSettings k;
        k.Step = KitStep::Lipstick;
        k.Colour = MakeColorValue(r, g, b);
        k.Intensity = intensity;
        k.Finish = finish;
        return k;
    };
    using enum KitStep;
    static const QList<KitLook> looks = {
        {QStringLiteral("Natural"),
         {step(Foundation, 214, 172, 148, 35), step(Brows, 110, 80, 60, 45),
          step(Eyeshadow, 160, 115, 95, 60), step(Eyeliner, 75, 52, 42, 45, 1),
          step(Mascara, 40, 30, 28, 55), step(Blush, 228, 130, 115, 60),
          lips(196, 112, 112, 45, LipFinish::Satin)}},
        {QStringLiteral("Evening"),
         {step(Brows, 80, 55, 45, 45), step(Eyeshadow, 125, 65, 110, 65),
          step(Eyeliner, 25, 20, 25, 75, 2, true), step(Mascara, 20, 16, 18, 80),
          step(Blush, 200, 85, 105, 60), lips(140, 35, 70, 75, LipFinish::Satin)}},
        {QStringLiteral("Smoky eyes"),
         {step(Brows, 60, 45, 40, 55), step(Eyeshadow, 70, 62, 72, 100),
          step(Eyeshadow, 28, 25, 32, 90), step(Eyeliner, 12, 10, 12, 100, 3, true),
          step(Mascara, 10, 8, 10, 100), step(Contour, 120, 85, 70, 45),
          step(Blush, 185, 115, 110, 30), lips(178, 122, 112, 45, LipFinish::Matte)}},
        {QStringLiteral("Bridal"),
         {step(Foundation, 222, 184, 162, 35), step(Brows, 105, 80, 65, 35),
          step(Eyeshadow, 225, 185, 165, 50), step(Eyeliner, 70, 50, 45, 45, 1),
          step(Mascara, 35, 28, 26, 60), step(Highlight, 255, 240, 225, 45),
          step(Blush, 240, 150, 165, 55), lips(215, 120, 130, 55, LipFinish::Gloss),
          step(Teeth, 255, 255, 255, 70)}},
        {QStringLiteral("Fresh"),
         {step(Eyeshadow, 230, 165, 115, 45), step(Eyeliner, 90, 60, 45, 35, 1),
          step(Blush, 250, 120, 100, 60), step(Highlight, 255, 235, 215, 40),
          lips(235, 120, 105, 45, LipFinish::Gloss), step(Teeth, 250, 250, 255, 50)}},
        {QStringLiteral("Bold lips"),
         {step(Foundation, 214, 172, 148, 30), step(Brows, 90, 65, 50, 45),
          step(Eyeliner, 20, 16, 18, 60, 1), step(Mascara, 15, 12, 14, 75),
          step(LipLiner, 140, 12, 30, 85), lips(186, 18, 40, 100, LipFinish::Satin)}},
    };
    return looks;
}

MakeupKit::MakeupKit(const FacePoints& points, QSize pictureSize)
    : m_points(points), m_size(pictureSize)
{
}

QImage MakeupKit::landmarkArea(int index) const
{
    QImage& area = m_areas[size_t(index)];
    if (!area.isNull() || isNull())
        return area;
    area = emptyMask(m_size);
    const FacePoints& p = m_points;
    const KitStep step = KitStep(index / kVariants);
    const Eye eyes[2] = {eyeOf(p, true), eyeOf(p, false)};
    switch (step) {
    case KitStep::Blush: {
        QPolygonF face = outline(p, 0, 16);
        for (int i = 26; i >= 17; --i)
            face << p[i];
        const QList<QPolygonF> keepOut = {eyes[0].opening, eyes[1].opening,
                                          convexHull(outline(p, 27, 35)), outline(p, 48, 59)};
        blush(area, p, true, keepOut, face);
        blush(area, p, false, keepOut, face);
        break;
    }
    case KitStep::Eyeshadow:
        for (const Eye& e : eyes)
            eyeshadow(area, e);
        break;
    case KitStep::Eyeliner: {
        const int variant = index % kVariants;
        for (const Eye& e : eyes)
            eyeliner(area, e, variant / 2 + 1, variant % 2 == 1);
        break;
    }
    case KitStep::Brows:
        for (const Eye& e : eyes)
            brow(area, e);
        break;
    case KitStep::Mascara:
        for (const Eye& e : eyes)
            mascara(area, e);
        break;
    case KitStep::Contour:
    case KitStep::Highlight: {
        QPolygonF face = outline(p, 0, 16);
        for (int i = 26; i >= 17; --i)
            face << p[i];
        const QList<QPolygonF> keepOut = {eyes[0].opening, eyes[1].opening, outline(p, 48, 59)};
        if (step == KitStep::Contour)
            contour(area, p, keepOut, face);
        else
            highlight(area, p, keepOut, face);
        break;
    }
    case KitStep::Lipstick:
    case KitStep::LipLiner:
    case KitStep::EyeColour:
    case KitStep::Foundation:
        // Made from the picture: see pictureArea().
        break;
    case KitStep::Teeth:
        if (index == kTeethInside) {
            const QPolygonF inner = outline(p, 60, 67);
            fill(area, boxOf(inner, 1, m_size),
                 [&](QPointF q) { return inner.containsPoint(q, Qt::OddEvenFill) ? 1.0 : 0.0; });
        } else {
            const QPolygonF outer = outline(p, 48, 59), inner = outline(p, 60, 67);
            fill(area, boxOf(outer, 1, m_size), [&](QPointF q) {
                return outer.containsPoint(q, Qt::OddEvenFill) &&
                               !inner.containsPoint(q, Qt::OddEvenFill)
                           ? 1.0
                           : 0.0;
            });
        }
        break;
    }
    // No step ever reaches into the eyes, and the lips belong to the lipstick.
    if (step != KitStep::Teeth) {
        clearInside(area, eyes[0].opening);
        clearInside(area, eyes[1].opening);
        clearInside(area, outline(p, 48, 59));
    }
    m_bounds[size_t(index)] = nonZeroBox(area);
    return area;
}

QImage MakeupKit::area(const KitStepSettings& settings, const QImage& picture) const
{
    if (isNull())
        return {};
    if (settings.Step == KitStep::Lipstick || settings.Step == KitStep::LipLiner ||
        settings.Step == KitStep::EyeColour || settings.Step == KitStep::Foundation)
        return picture.size() == m_size ? pictureArea(settings.Step, picture).Mask
                                        : emptyMask(m_size);
    if (settings.Step != KitStep::Teeth)
        return landmarkArea(areaIndex(settings));
    QImage result = emptyMask(m_size);
    teethArea(picture, [&](int x, int y, int weight) { result.scanLine(y)[x] = uchar(weight); });
    return result;
}

// Teeth are told from the lips around them by the lips' own colour, measured on this face:
// the median lightness and redness (red less green) of the lip pixels between the inner and
// outer lip lines. A tooth is lighter than the lips and far less red: teeth are white to
// yellowish, so their red and green are nearly equal, while lips (and gums, and lipstick) are
// red well above green whatever their lightness. A pixel counts fully when it is at least 30
// levels lighter than the lips and has under 35% of their redness, not at all when it is under
// 10 levels lighter or has over 60% of it, and in between partly, so the whitening has no hard
// edge. Dark pixels (the mouth behind the teeth, the gap of a closed mouth) never count.
template <typename F> void MakeupKit::teethArea(const QImage& picture, F visit) const
{
    if (picture.size() != m_size || picture.depth() != 32)
        return;
    const QImage inside = landmarkArea(kTeethInside);
    const QRect box = m_bounds[kTeethInside];
    if (box.isEmpty())
        return;
    const QImage lips = landmarkArea(kTeethLips);
    const QRect lipBox = m_bounds[kTeethLips];
    std::array<int, 256> lightness{}, redness{};
    int count = 0;
    for (int y = lipBox.top(); y <= lipBox.bottom() && !lipBox.isEmpty(); ++y) {
        const uchar* m = lips.constScanLine(y);
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = lipBox.left(); x <= lipBox.right(); ++x)
            if (m[x]) {
                const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
                ++lightness[size_t(lightnessOf(r, g, b))];
                ++redness[size_t(std::clamp(r - g, 0, 255))];
                ++count;
            }
    }
    // Without lips to measure, those of a typical face.
    const int lipLightness = count ? median(lightness, count) : 120;
    const int lipRedness = std::max(30, count ? median(redness, count) : 60);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* m = inside.constScanLine(y);
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!m[x])
                continue;
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            const int l = lightnessOf(r, g, b);
            if (l < 80)
                continue;
            const double light = smoothstep(lipLightness + 10, lipLightness + 30, l);
            const double white = 1 - smoothstep(0.35 * lipRedness, 0.6 * lipRedness, r - g);
            const int weight = int(std::lround(light * white * m[x]));
            if (weight > 0)
                visit(x, y, weight);
        }
    }
}

void MakeupKit::apply(QImage& picture, const KitStepSettings& settings) const
{
    if (isNull() || picture.size() != m_size || settings.Intensity <= 0)
        return;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const std::array<QRgb, 256> table = targetTable(settings.Step, settings.Colour);
    // Weight in 1/256ths: area (0..255) x intensity (0..100) x the step's strength.
    const int strength = int(std::lround(blendOf(settings.Step).strength * 256));
    const int intensity = std::min(settings.Intensity, 100);
    auto mix = [&](QRgb& pixel, int area) {
        const int w = (area * intensity * strength + 12750) / 25500;
        if (w <= 0)
            return;
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        const QRgb t = table[size_t(lightnessOf(r, g, b))];
        pixel = (pixel & 0xff000000u) | (uint((r * (256 - w) + qRed(t) * w + 128) >> 8) << 16) |
                (uint((g * (256 - w) + qGreen(t) * w + 128) >> 8) << 8) |
                uint((b * (256 - w) + qBlue(t) * w + 128) >> 8);
    };
    if (settings.Step == KitStep::Foundation) {
        applyFoundation(picture, settings);
        return;
    }
    if (settings.Step == KitStep::Lipstick || settings.Step == KitStep::LipLiner ||
        settings.Step == KitStep::EyeColour) {
        const PictureArea& area = pictureArea(settings.Step, picture);
        const QRect box = area.Bounds;
        const bool matte =
            settings.Step == KitStep::Lipstick && settings.Finish == LipFinish::Matte;
        const bool gloss =
            settings.Step == KitStep::Lipstick && settings.Finish == LipFinish::Gloss;
        const int shine = area.Shine;
        for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
            const uchar* m = area.Mask.constScanLine(y);
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!m[x])
                    continue;
                const int l = lightnessOf(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
                mix(row[x], m[x]);
                if (!matte && !gloss)
                    continue;
                // The finish follows the lips' own light: matte tones their shine down, gloss
                // lays a wet highlight where they already catch the light.
                const double w = m[x] / 255.0 * intensity / 100.0;
                const double lit = smoothstep(shine - 18, shine + 12, l);
                const double amount = gloss ? 0.55 * lit * w : -0.18 * lit * w;
                auto lift = [&](int v) {
                    return std::clamp(int(std::lround(v + (gloss ? (255 - v) : v) * amount)), 0,
                                      255);
                };
                row[x] = (row[x] & 0xff000000u) |
                         qRgb(lift(qRed(row[x])), lift(qGreen(row[x])), lift(qBlue(row[x])));
            }
        }
        return;
    }
    if (settings.Step == KitStep::Teeth) {
        // Each pixel is judged before it is painted, and only by its own colour and that of
        // the lips, which the step never changes: measuring and painting go in one pass.
        picture.bits(); // detached before the rows are read
        teethArea(picture, [&](int x, int y, int weight) {
            mix(reinterpret_cast<QRgb*>(picture.scanLine(y))[x], weight);
        });
        return;
    }
    const int index = areaIndex(settings);
    const QImage area = landmarkArea(index);
    const QRect box = m_bounds[size_t(index)];
    for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
        const uchar* m = area.constScanLine(y);
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            if (m[x])
                mix(row[x], m[x]);
    }
}

void MakeupKit::apply(QImage& picture, const KitLook& look) const
{
    for (const KitStepSettings& step : look.Steps)
        apply(picture, step);
}

const MakeupKit::PictureArea& MakeupKit::pictureArea(KitStep step, const QImage& picture) const
{
    PictureArea& area = m_pictureAreas[size_t(step)];
    const FacePoints& p = m_points;
    const double mouthWidth = std::max(1.0, QLineF(p[48], p[54]).length());
    const QPolygonF face = faceWithForehead(p);
    QRect box;
    switch (step) {
    case KitStep::Lipstick:
    case KitStep::LipLiner:
        box = boxOf(outline(p, 48, 59), 0.15 * mouthWidth + 3, m_size);
        break;
    case KitStep::EyeColour:
        box = boxOf(outline(p, 36, 41), 3, m_size) | boxOf(outline(p, 42, 47), 3, m_size);
        break;
    default:
        box = boxOf(face, 1, m_size);
        break;
    }
    const quint64 key = hashOf(picture, box) ^ (quint64(step) << 56);
    if (!area.Mask.isNull() && area.Key == key)
        return area;
    area = PictureArea();
    area.Key = key;
    area.Mask = emptyMask(m_size);
    QImage& mask = area.Mask;

    if (step == KitStep::Lipstick || step == KitStep::LipLiner) {
        // The lips as the picture shows them: the outer line on the lips' edge, less the mouth
        // opening with its teeth.
        const QPolygonF lips = ProposeLips(picture, p);
        const QPolygonF outer = lips.mid(0, kLipOuterPoints);
        const QPolygonF opening = lips.mid(kLipOuterPoints + 1, lips.size() - kLipOuterPoints - 2);
        const double band = std::max(0.8, 0.025 * mouthWidth);
        std::array<int, 256> histogram{};
        int count = 0;
        fill(mask, boxOf(outer, 1, m_size), [&](QPointF q) {
            // Soft along the outer edge; the opening's outline lies a little beyond its teeth, so
            // a pixel whose middle is in the opening is kept out whole.
            if (opening.containsPoint(q, Qt::OddEvenFill))
                return 0.0;
            const double c =
                covered(q, [&](QPointF s) { return outer.containsPoint(s, Qt::OddEvenFill); });
            if (c <= 0)
                return 0.0;
            if (c >= 1) {
                const QRgb px = picture.pixel(int(q.x()), int(q.y()));
                ++histogram[size_t(lightnessOf(qRed(px), qGreen(px), qBlue(px)))];
                ++count;
            }
            if (step == KitStep::Lipstick)
                return c;
            // The liner: a fine line just inside the outer edge.
            double d = 1e9;
            for (qsizetype i = 0; i < outer.size(); ++i)
                d = std::min(d, segmentDistance(q, outer[i], outer[(i + 1) % outer.size()]));
            return c * (1 - smoothstep(0.6 * band, 1.3 * band, d));
        });
        // Where these lips catch the light: their lightest sixth.
        int seen = 0;
        for (int i = 255; i >= 0 && count > 0; --i) {
            seen += histogram[size_t(i)];
            if (seen * 6 >= count) {
                area.Shine = i;
                break;
            }
        }
    } else if (step == KitStep::EyeColour) {
        for (int first : {36, 42}) {
            const std::optional<QPolygonF> iris = IrisRegion(picture, p, first);
            if (!iris)
                continue;
            // The iris's own pupil and catch-light keep their colour: the darkest and the
            // lightest of its pixels.
            std::vector<int> light;
            const QRect irisBox = boxOf(*iris, 1, m_size);
            for (int y = irisBox.top(); y <= irisBox.bottom(); ++y)
                for (int x = irisBox.left(); x <= irisBox.right(); ++x)
                    if (iris->containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
                        const QRgb px = picture.pixel(x, y);
                        light.push_back(lightnessOf(qRed(px), qGreen(px), qBlue(px)));
                    }
            if (light.empty())
                continue;
            std::sort(light.begin(), light.end());
            // The pupil is far darker than even the iris's dark flecks.
            const int pupil = std::min(light[light.size() / 6], light[light.size() / 2] * 55 / 100);
            const int glint = std::max(light[light.size() * 19 / 20], 190);
            fill(mask, irisBox, [&](QPointF q) {
                const double c =
                    covered(q, [&](QPointF s) { return iris->containsPoint(s, Qt::OddEvenFill); });
                if (c <= 0)
                    return 0.0;
                const QRgb px = picture.pixel(int(q.x()), int(q.y()));
                const int l = lightnessOf(qRed(px), qGreen(px), qBlue(px));
                return c * (1 - smoothstep(glint - 25, glint, l)) *
                       (0.15 + 0.85 * smoothstep(pupil, pupil + 12, l));
            });
        }
    } else {
        // Foundation: the skin of the face, told from hair, brows, glasses and the mouth by
        // the cheeks' own colour, away from the eyes, brows and lips.
        const double eyeWidth = std::max(1.0, QLineF(p[36], p[39]).length());
        const Eye eyes[2] = {eyeOf(p, true), eyeOf(p, false)};
        // The cheeks' colour: under the eyes, over the cheekbones.
        double sumL = 0, sumA = 0, sumB = 0;
        int n = 0;
        for (const QPointF& c : {(p[41] + p[31]) / 2, (p[46] + p[35]) / 2}) {
            const int r = std::max(2, int(0.25 * eyeWidth));
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QPoint at = (c + QPointF(dx, dy)).toPoint();
                    if (!QRect(QPoint(0, 0), m_size).contains(at))
                        continue;
                    const Lab lab = labOf(picture.pixel(at));
                    sumL += lab.L;
                    sumA += lab.a;
                    sumB += lab.b;
                    ++n;
                }
        }
        if (n == 0)
            return area;
        const Lab skin{sumL / n, sumA / n, sumB / n};
        const QPolygonF lips = outline(p, 48, 59);
        fill(mask, boxOf(face, 1, m_size), [&](QPointF q) {
            if (!face.containsPoint(q, Qt::OddEvenFill))
                return 0.0;
            const Lab lab = labOf(picture.pixel(int(q.x()), int(q.y())));
            const double chroma = std::hypot(lab.a - skin.a, lab.b - skin.b);
            double v = (1 - smoothstep(7, 15, chroma)) *
                       (1 - smoothstep(22, 38, std::abs(lab.L - skin.L)));
            if (v <= 0)
                return 0.0;
            for (const Eye& e : eyes) {
                v *= smoothstep(0.15 * eyeWidth, 0.35 * eyeWidth, distanceOutside(e.opening, q));
                double d = 1e9;
                for (size_t i = 0; i + 1 < e.brow.size(); ++i)
                    d = std::min(d, segmentDistance(e.local(q), e.brow[i], e.brow[i + 1]));
                v *= smoothstep(0.12 * eyeWidth, 0.3 * eyeWidth, d);
            }
            v *= smoothstep(0.5, 0.06 * mouthWidth + 1.5, distanceOutside(lips, q));
            return v;
        });
    }
    area.Bounds = nonZeroBox(mask);
    return area;
}

void MakeupKit::applyFoundation(QImage& picture, const KitStepSettings& settings) const
{
    const PictureArea& area = pictureArea(KitStep::Foundation, picture);
    const QRect box = area.Bounds;
    if (box.isEmpty())
        return;
    const double faceWidth = std::max(1.0, QLineF(m_points[0], m_points[16]).length());
    // Frequency separation: the fine detail (pores, fine hairs) is kept; the broad tone under it
    // is evened out towards the face's own broad tone and the foundation's colour; the middle,
    // where blemishes and blotches lie, is softened.
    const int margin = int(0.08 * faceWidth) + 2;
    const QRect work = box.adjusted(-margin, -margin, margin, margin).intersected(picture.rect());
    const int w = work.width(), h = work.height();
    std::array<std::vector<float>, 3> original, fine, broad, large;
    for (int c = 0; c < 3; ++c) {
        original[size_t(c)].resize(size_t(w) * h);
    }
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(work.top() + y));
        for (int x = 0; x < w; ++x) {
            const QRgb px = row[work.left() + x];
            original[0][size_t(y) * w + x] = float(qRed(px));
            original[1][size_t(y) * w + x] = float(qGreen(px));
            original[2][size_t(y) * w + x] = float(qBlue(px));
        }
    }
    const int fineRadius = std::max(1, int(std::lround(0.006 * faceWidth)));
    const int broadRadius = std::max(2, int(std::lround(0.04 * faceWidth)));
    // The face's form (the shade beside the nose, the roundness of the cheeks) lies at this
    // scale and above, and stays.
    const int largeRadius = std::max(4, int(std::lround(0.1 * faceWidth)));
    for (int c = 0; c < 3; ++c) {
        fine[size_t(c)] = original[size_t(c)];
        boxBlur(fine[size_t(c)], w, h, fineRadius);
        broad[size_t(c)] = original[size_t(c)];
        boxBlur(broad[size_t(c)], w, h, broadRadius);
        large[size_t(c)] = broad[size_t(c)];
        boxBlur(large[size_t(c)], w, h, largeRadius);
    }
    const Rgb tint{RedOf(settings.Colour) / 255.0, GreenOf(settings.Colour) / 255.0,
                   BlueOf(settings.Colour) / 255.0};
    const double weightAll =
        blendOf(KitStep::Foundation).strength * std::min(settings.Intensity, 100) / 100.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* m = area.Mask.constScanLine(y);
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!m[x])
                continue;
            const size_t i = size_t(y - work.top()) * w + (x - work.left());
            const double weight = m[x] / 255.0 * weightAll;
            double out[3];
            // The broad tone, its blotches halved against the face's form, and the foundation's
            // colour at its lightness.
            double base[3];
            for (int c = 0; c < 3; ++c)
                base[c] = large[size_t(c)][i] + 0.5 * (broad[size_t(c)][i] - large[size_t(c)][i]);
            const double baseLight = (77 * base[0] + 151 * base[1] + 28 * base[2]) / 256 / 255.0;
            const Rgb tinted = withLightness(tint, baseLight);
            const double tintedC[3] = {tinted.r * 255, tinted.g * 255, tinted.b * 255};
            for (int c = 0; c < 3; ++c) {
                const double detail = original[size_t(c)][i] - fine[size_t(c)][i];
                const double middle = fine[size_t(c)][i] - broad[size_t(c)][i];
                const double even = 0.5 * base[c] + 0.5 * tintedC[c];
                // Blemishes sit in the middle band: softened, never erased.
                out[c] = even + 0.45 * middle + detail;
            }
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            auto mixTo = [&](int v, double t) {
                return std::clamp(int(std::lround(v + (t - v) * weight)), 0, 255);
            };
            row[x] =
                (row[x] & 0xff000000u) | qRgb(mixTo(r, out[0]), mixTo(g, out[1]), mixTo(b, out[2]));
        }
    }
}

SkinTone MakeupKit::skinTone(const QImage& picture) const
{
    SkinTone tone;
    if (isNull() || picture.size() != m_size)
        return tone;
    const QImage blushArea = landmarkArea(areaIndex(KitStepSettings{}));
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < m_size.height(); ++y) {
        const uchar* m = blushArea.constScanLine(y);
        for (int x = 0; x < m_size.width(); ++x)
            if (m[x] > 128) {
                const QRgb px = picture.pixel(x, y);
                r += qRed(px);
                g += qGreen(px);
                b += qBlue(px);
                ++n;
            }
    }
    if (n == 0)
        return tone;
    tone.Colour = qRgb(int(r / n), int(g / n), int(b / n));
    tone.Lightness = lightnessOf(qRed(tone.Colour), qGreen(tone.Colour), qBlue(tone.Colour));
    const Lab lab = labOf(tone.Colour);
    tone.Warm = std::atan2(lab.b, lab.a) * 180 / M_PI > 55;
    return tone;
}

KitLook SurpriseLook(const SkinTone& skin, const std::function<int(int)>& random)
{
    struct Shade
    {
        int r, g, b;
    };
    // Palettes by depth of skin (light, medium, deep); the warm half of each list suits warm
    // skin, the cool half cool skin, and the middle either.
    static const std::vector<Shade> lips[3] = {
        {{230, 112, 96},
         {200, 120, 112},
         {196, 84, 100},
         {180, 32, 46},
         {150, 48, 82},
         {188, 96, 128}},
        {{176, 96, 72}, {160, 62, 50}, {150, 70, 78}, {168, 24, 40}, {130, 40, 72}, {160, 90, 110}},
        {{140, 70, 52}, {112, 46, 38}, {150, 22, 38}, {128, 36, 58}, {104, 30, 60}, {120, 56, 80}}};
    static const std::vector<Shade> shadows[3] = {
        {{190, 140, 96}, {160, 116, 94}, {140, 120, 118}, {150, 110, 140}, {120, 116, 140}},
        {{176, 120, 60}, {150, 90, 60}, {120, 110, 70}, {120, 70, 100}, {90, 80, 110}},
        {{200, 150, 60}, {170, 96, 50}, {110, 90, 50}, {96, 50, 90}, {60, 70, 100}}};
    static const std::vector<Shade> cheeks[3] = {
        {{240, 150, 120}, {232, 130, 120}, {230, 130, 150}},
        {{220, 120, 90}, {205, 100, 95}, {200, 100, 120}},
        {{180, 80, 60}, {170, 70, 70}, {160, 60, 90}}};
    const int depth = skin.Lightness >= 165 ? 0 : skin.Lightness >= 120 ? 1 : 2;
    // Warm skin picks from the front of each list, cool skin from the back.
    auto pick = [&](const std::vector<Shade>& list) {
        const int n = int(list.size());
        const int half = (n + 1) / 2;
        const int i = skin.Warm ? random(half) : n - half + random(half);
        return list[size_t(std::clamp(i, 0, n - 1))];
    };
    auto step = [](KitStep s, Shade c, int intensity) {
        KitStepSettings k;
        k.Step = s;
        k.Colour = MakeColorValue(c.r, c.g, c.b);
        k.Intensity = intensity;
        return k;
    };
    KitLook look;
    look.Name = QStringLiteral("Surprise");
    const Shade skinShade{qRed(skin.Colour), qGreen(skin.Colour), qBlue(skin.Colour)};
    look.Steps << step(KitStep::Foundation, skinShade, 25 + random(15));
    look.Steps << step(KitStep::Brows,
                       {std::max(30, skinShade.r / 2 - 20), std::max(22, skinShade.g / 2 - 20),
                        std::max(18, skinShade.b / 2 - 20)},
                       40);
    look.Steps << step(KitStep::Eyeshadow, pick(shadows[depth]), 45 + random(30));
    KitStepSettings liner = step(KitStep::Eyeliner, {30, 24, 26}, 45 + random(35));
    liner.LinerWidth = 1 + random(2);
    liner.LinerWing = random(2) == 1;
    look.Steps << liner;
    look.Steps << step(KitStep::Mascara, {20, 16, 18}, 60 + random(30));
    look.Steps << step(KitStep::Blush, pick(cheeks[depth]), 40 + random(25));
    KitStepSettings lipstick = step(KitStep::Lipstick, pick(lips[depth]), 50 + random(35));
    lipstick.Finish = LipFinish(random(3));
    look.Steps << lipstick;
    return look;
}

void MakeupKit::prepare(const QImage& picture) const
{
    if (isNull() || picture.size() != m_size)
        return;
    const QImage rgb =
        picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < kKitStepCount; ++i) {
        KitStepSettings settings;
        settings.Step = KitStep(i);
        if (settings.Step == KitStep::Teeth)
            continue;
        if (settings.Step == KitStep::Eyeliner) {
            for (int variant = 0; variant < kVariants; ++variant)
                landmarkArea(int(KitStep::Eyeliner) * kVariants + variant);
            continue;
        }
        area(settings, rgb);
    }
    landmarkArea(kTeethInside);
    landmarkArea(kTeethLips);
}
