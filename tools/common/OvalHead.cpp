/*
 * Builds the head, neck and face outlines as painter paths in picture pixels and measures
 * distances from the face centre to the face edge and the skull. Head shapes are sampled from
 * superellipse halves, then united with the neck and shoulders into a silhouette. The face area is
 * a separate smooth curve, built once and kept; the first radius query turns it into a table that
 * later queries interpolate. The skull distance is solved directly.
 */
#include "OvalHead.h"

#include <QLineF>
#include <QPolygonF>
#include <QVector>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace OvalHead {

namespace {

// A head outline is two superellipse halves sharing their widest line: |x/w|^n + |y/r|^n = 1.
// A larger exponent squares a half off, an exponent near 1 turns it into a wedge.
struct HeadParams
{
    // Top, widestY and chin are y positions in the picture and must increase in that order, since
    // their differences serve as the two half heights.
    double top;
    double widestY;
    double chin;
    double halfWidth;
    double exponentTop;
    double exponentBottom;
};

HeadParams headParams(FaceShape shape)
{
    switch (shape) {
    case FaceShape::Oval:
        return {64, 150, 252, 62, 2.0, 2.0};
    case FaceShape::Wide:
        return {68, 154, 244, 75, 2.2, 2.5};
    case FaceShape::Long:
        return {54, 148, 264, 53, 2.0, 2.0};
    case FaceShape::Rect:
        return {64, 150, 250, 63, 3.4, 3.8};
    case FaceShape::Try:
        return {64, 136, 256, 71, 2.6, 1.15};
    }
    // Reached only by a value outside the enum; it repeats the Oval numbers, so keep the two in
    // step.
    return {64, 150, 252, 62, 2.0, 2.0};
}

// Raises the magnitude and puts the sign back. A plain pow of a negative cosine with a fractional
// exponent gives NaN, which would spoil the left half of the head.
double superPower(double value, double exponent)
{
    return std::copysign(std::pow(std::abs(value), exponent), value);
}

// A smooth closed curve through the points (Catmull-Rom, drawn as cubic Beziers).
QPainterPath smoothClosed(const QVector<QPointF>& points)
{
    QPainterPath path;
    const qsizetype n = points.size();
    path.moveTo(points[0]);
    for (qsizetype i = 0; i < n; ++i) {
        // Adding n before the modulo keeps the index from going negative at i = 0. The list must
        // not be empty.
        const QPointF p0 = points[(i + n - 1) % n];
        const QPointF p1 = points[i];
        const QPointF p2 = points[(i + 1) % n];
        const QPointF p3 = points[(i + 2) % n];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.closeSubpath();
    return path;
}

QVector<QPointF> mirroredOutline(const QVector<QPointF>& rightHalf)
{
    // rightHalf runs from the top middle down the right side to the bottom middle.
    QVector<QPointF> all = rightHalf;
    // The first and last points lie on the centre line and are skipped, or they would appear
    // twice. Thirteen points become 24, and x 168 is mirrored to 60.
    for (qsizetype i = rightHalf.size() - 2; i >= 1; --i)
        all.append(QPointF(2 * kCentreX - rightHalf[i].x(), rightHalf[i].y()));
    return all;
}

// A quarter of a degree per step.
constexpr int kRadiusSteps = 1440;

std::array<double, kRadiusSteps> makeFaceRadii()
{
    std::array<double, kRadiusSteps> radii{};
    const QPolygonF outline = faceArea().toFillPolygon();
    for (int i = 0; i < kRadiusSteps; ++i) {
        const double angle = 2 * std::numbers::pi * i / kRadiusSteps;
        // The ray has to end well outside the outline, because only crossings within both segments
        // count.
        const QPointF far = polarPoint(angle, 1000.0);
        const QLineF ray(kFaceCentre, far);
        double best = 0.0;
        for (qsizetype k = 0; k + 1 < outline.size(); ++k) {
            QPointF hit;
            if (ray.intersects(QLineF(outline[k], outline[k + 1]), &hit) ==
                QLineF::BoundedIntersection)
                best = std::max(best, QLineF(kFaceCentre, hit).length());
        }
        // The farthest crossing wins if the ray meets several edges; 0 remains if it meets none.
        radii[i] = best;
    }
    return radii;
}

} // namespace

const char* shapeName(FaceShape shape)
{
    switch (shape) {
    case FaceShape::Oval:
        return "Oval";
    case FaceShape::Wide:
        return "Wide";
    case FaceShape::Long:
        return "Long";
    case FaceShape::Rect:
        return "Rect";
    case FaceShape::Try:
        return "Try";
    }
    return "Oval";
}

QPainterPath headOutline(FaceShape shape)
{
    const HeadParams h = headParams(shape);
    const int steps = 120;
    QPolygonF polygon;
    // Upper half from the left end of the widest line over the crown to its right end, then the
    // lower half back round the chin.
    for (int i = 0; i <= steps; ++i) {
        const double t = std::numbers::pi * (1.0 - double(i) / steps); // pi .. 0
        // The exponent 2 / n makes |x/w|^n equal cos² and |y/r|^n equal sin², so their sum is 1
        // and the point lies on the superellipse.
        const double x = h.halfWidth * superPower(std::cos(t), 2.0 / h.exponentTop);
        const double y = (h.widestY - h.top) * superPower(std::sin(t), 2.0 / h.exponentTop);
        polygon << QPointF(kCentreX + x, h.widestY - y);
    }
    // Both ends are left out because the upper half already holds the ends of the widest line.
    for (int i = 1; i < steps; ++i) {
        const double t = std::numbers::pi * double(i) / steps; // 0 .. pi
        const double x = h.halfWidth * superPower(std::cos(t), 2.0 / h.exponentBottom);
        const double y = (h.chin - h.widestY) * superPower(std::sin(t), 2.0 / h.exponentBottom);
        polygon << QPointF(kCentreX + x, h.widestY + y);
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath neck()
{
    QPainterPath path;
    path.moveTo(93, 208);
    path.lineTo(135, 208);
    path.lineTo(137, 259);
    path.cubicTo(138, 271, 140, 277, 146, 283);
    path.lineTo(82, 283);
    path.cubicTo(88, 277, 90, 271, 91, 259);
    path.closeSubpath();
    return path;
}

QPainterPath neckAndShoulders()
{
    QPainterPath shoulders;
    // The face sits low in the picture, so the shoulders slope less steeply than a person's
    // would: they have to leave the picture above its bottom corners.
    shoulders.moveTo(0, 305);
    shoulders.cubicTo(22, 290, 56, 281, 92, kShoulderY);
    shoulders.lineTo(136, kShoulderY);
    shoulders.cubicTo(172, 281, 206, 290, kWidth, 305);
    shoulders.lineTo(kWidth, kHeight);
    shoulders.lineTo(0, kHeight);
    shoulders.closeSubpath();
    // The neck reaches down to 283 and the shoulders start at 276, so they overlap and unite
    // without a seam.
    return neck().united(shoulders);
}

QPainterPath silhouette(FaceShape shape)
{
    return headOutline(shape).united(neckAndShoulders()).simplified();
}

QPainterPath faceArea()
{
    // Built on the first call. The ends, 100 and 245, equal kHairlineY and kChinY but are written
    // out, so change them together.
    static const QPainterPath area = smoothClosed(mirroredOutline({
        {114, 100},
        {128, 101},
        {143, 105},
        {155, 112},
        {163, 123},
        {167, 138},
        {168, 156},
        {166, 175},
        {161, 194},
        {153, 211},
        {142, 227},
        {129, 239},
        {114, 245},
    }));
    return area;
}

QPointF polarPoint(double angle, double r)
{
    // Y grows downwards, hence the minus: angle 0 points up, and a quarter turn with r = 10 gives
    // (124, 174).
    return {kFaceCentre.x() + r * std::sin(angle), kFaceCentre.y() - r * std::cos(angle)};
}

double faceRadius(double angle)
{
    static const std::array<double, kRadiusSteps> radii = makeFaceRadii();
    double turns = angle / (2 * std::numbers::pi);
    // Brings any angle into one turn, so -0.25 becomes 0.75. A tiny negative angle can round to
    // exactly 1, which the modulo below maps back to entry 0.
    turns -= std::floor(turns);
    const double position = turns * kRadiusSteps;
    const int i = int(position) % kRadiusSteps;
    const double f = position - std::floor(position);
    return radii[i] * (1 - f) + radii[(i + 1) % kRadiusSteps] * f;
}

// Solves the quadratic for where the ray from kFaceCentre meets the ellipse. That centre lies 24
// pixels below the skull's, so grow must stay above -58 to keep it inside.
double skullRadius(double angle, double grow)
{
    const double a = kSkullRadiusX + grow;
    const double b = kSkullRadiusY + grow;
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    const double ox = kFaceCentre.x() - kSkullCentre.x();
    const double oy = kFaceCentre.y() - kSkullCentre.y();
    const double qa = dx * dx / (a * a) + dy * dy / (b * b);
    const double qb = 2 * (ox * dx / (a * a) + oy * dy / (b * b));
    const double qc = ox * ox / (a * a) + oy * oy / (b * b) - 1;
    const double disc = std::max(0.0, qb * qb - 4 * qa * qc);
    // From inside the ellipse the two roots have opposite signs, and the larger is the distance
    // forwards. Straight up with no growth it is 106, from 174 to the skull top at 68.
    return (-qb + std::sqrt(disc)) / (2 * qa);
}

} // namespace OvalHead
