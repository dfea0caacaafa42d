#include "MakeupKit.h"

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
template <typename F>
void fill(QImage& mask, QRect box, F value)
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
        if (h < hl - (overEye ? 1.5 : 0.0))
            return 0.0;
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
    case KitStep::Blush: return {0.7, 0.0};
    case KitStep::Eyeshadow: return {0.75, 0.55};
    case KitStep::Eyeliner: return {0.95, 1.0};
    case KitStep::Brows: return {0.65, 0.6};
    case KitStep::Teeth: return {0.85, 0.0};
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
    using enum KitStep;
    static const QList<KitLook> looks = {
        {QStringLiteral("Natural"),
         {step(Brows, 110, 80, 60, 35), step(Eyeshadow, 170, 125, 105, 45),
          step(Eyeliner, 80, 55, 45, 40, 1), step(Blush, 230, 135, 120, 50)}},
        {QStringLiteral("Evening"),
         {step(Brows, 80, 55, 45, 45), step(Eyeshadow, 125, 65, 110, 65),
          step(Eyeliner, 25, 20, 25, 75, 2, true), step(Blush, 200, 85, 105, 60)}},
        {QStringLiteral("Smoky eyes"),
         {step(Brows, 60, 45, 40, 50), step(Eyeshadow, 45, 40, 50, 95),
          step(Eyeliner, 15, 12, 15, 85, 2, true), step(Blush, 185, 115, 110, 35)}},
        {QStringLiteral("Bridal"),
         {step(Brows, 105, 80, 65, 35), step(Eyeshadow, 225, 185, 165, 50),
          step(Eyeliner, 70, 50, 45, 45, 1), step(Blush, 240, 150, 165, 55),
          step(Teeth, 255, 255, 255, 70)}},
        {QStringLiteral("Fresh"),
         {step(Eyeshadow, 230, 165, 115, 45), step(Eyeliner, 90, 60, 45, 35, 1),
          step(Blush, 250, 120, 100, 60), step(Teeth, 250, 250, 255, 50)}},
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
    case KitStep::Teeth:
        if (index == kTeethInside) {
            const QPolygonF inner = outline(p, 60, 67);
            fill(area, boxOf(inner, 1, m_size), [&](QPointF q) {
                return inner.containsPoint(q, Qt::OddEvenFill) ? 1.0 : 0.0;
            });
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
template <typename F>
void MakeupKit::teethArea(const QImage& picture, F visit) const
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
