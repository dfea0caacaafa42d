#include "Builder.h"

#include <QPolygonF>

namespace Hair {

Builder::Builder(const Style& style, uint32_t seed) : s(style), rng(seed)
{
    for (int i = 0; i < kHairlineSteps; ++i)
        m_hairline[size_t(i)] = hairlineAt(2 * kPi * i / kHairlineSteps);
}

// Distance from the face centre to this style's hairline along the angle u. Round the top of
// the face it follows the style's kind of hairline; at the temples the hair comes in over
// the sides of the forehead, as real hair does, and from the ears down the opening is the
// face outline itself.
double Builder::hairlineAt(double angle) const
{
    double u = std::remainder(angle, 2 * kPi);
    const double a = std::abs(u);
    double r = OvalHead::faceRadius(u);
    if (a > 1.75)
        return r;
    auto bump = [](double x, double centre, double width) {
        const double d = (x - centre) / width;
        return std::exp(-d * d);
    };
    // Every hairline lies a little inside the face outline, so what it shapes (a parting,
    // corners, a peak) never opens onto anything but the face.
    r -= 3 * (1 - smoothstep(1.0, 1.3, a));
    switch (s.hairline) {
    case Hairline::Rounded:
        break;
    case Hairline::Straight:
        if (a < 1.2)
            r = std::min(r, (OvalHead::kFaceCentre.y() - OvalHead::kHairlineY - 3) / std::cos(u));
        break;
    case Hairline::Peak:
        r -= 7 * std::pow(std::max(0.0, 1 - a / 0.17), 1.3);
        r += 2.5 * bump(a, 0.42, 0.14);
        break;
    case Hairline::Receding:
        r -= 4 * bump(a, 0.0, 0.3);
        r += 3 * bump(a, 0.6, 0.2);
        break;
    }
    // The parting shows as a narrow notch of scalp where it meets the forehead.
    if (s.parted && s.fringe == Fringe::None)
        r += 3 * std::max(0.0, 1 - std::abs(u - s.part) / 0.035);
    // Hair over the temples, fading out towards the ears.
    r -= 7 * bump(a, 1.08, 0.26) * (1 - smoothstep(1.45, 1.75, a));
    return r;
}

// The face opening of this style: white in the finished picture.
QPainterPath Builder::opening() const
{
    QPolygonF polygon;
    for (int i = 0; i < kHairlineSteps; ++i) {
        const double u = 2 * kPi * i / kHairlineSteps;
        polygon << OvalHead::polarPoint(u, m_hairline[size_t(i)]);
    }
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

} // namespace Hair
