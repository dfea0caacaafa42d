#include "KitAreas.h"

#include <QLineF>

namespace KitAreas {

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

double distanceOutside(const QPolygonF& poly, QPointF p)
{
    if (poly.containsPoint(p, Qt::OddEvenFill))
        return 0;
    double best = 1e9;
    for (qsizetype i = 0; i < poly.size(); ++i)
        best = std::min(best, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

namespace {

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

} // namespace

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
static double coverage(double h, double from, double to)
{
    return std::clamp(std::min(to, h + 0.5) - std::max(from, h - 0.5), 0.0, 1.0);
}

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
static double stroke(QPointF p, QPointF a, QPointF b, double half)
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

QPolygonF faceWithForehead(const FacePoints& p)
{
    QPolygonF face = outline(p, 0, 16);
    const QPointF up(0, -0.3 * QLineF(p[0], p[16]).length());
    for (int i = 26; i >= 17; --i)
        face << p[i] + up * (i == 26 || i == 17 ? 0.4 : 1.0);
    return face;
}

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

} // namespace KitAreas

// The areas that depend on the landmarks alone.

using namespace KitAreas;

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
