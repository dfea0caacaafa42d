#include "Builder.h"

#include <QPolygonF>

namespace Hair {

Builder::Builder(const Style& style, uint32_t seed) : s(style), rng(seed)
{
    // No two hairlines are the same curve: a slow swell and a finer ripple along it, and its own
    // depth of temples.
    for (int k = 0; k < 3; ++k) {
        m_lineWaves[size_t(k)] = {rng.range(0, 2 * kPi), rng.range(0.6, 1.0)};
    }
    m_templeDepth = rng.range(4.5, 8.0);
    for (int i = 0; i < kHairlineSteps; ++i)
        m_hairline[size_t(i)] = hairlineAt(2 * kPi * i / kHairlineSteps);
    // The ragged inner edge of the hair where it thins onto the skin: a value per step of about
    // a hair's width along the hairline.
    for (float& v : m_fray)
        v = float(rng.uniform());
}

// Distance from the face centre to this style's hairline along the angle u. Round the top of
// the face it follows the style's kind of hairline; at the temples it dips in a little and then
// comes forward again in front of the ear, as real hair does, and from the ears down the opening
// is the face outline itself. The whole hairline lies inside the face outline, so what it shapes
// (corners, a peak, a parting) never opens onto anything but the face.
double Builder::hairlineAt(double angle) const
{
    double u = std::remainder(angle, 2 * kPi);
    const double a = std::abs(u);
    const double outline = OvalHead::faceRadius(u);
    if (a > 1.75)
        return outline;
    auto bump = [](double x, double centre, double width) {
        const double d = (x - centre) / width;
        return std::exp(-d * d);
    };
    // How far inside the face outline the hair comes, pixels.
    const double top = 1 - smoothstep(0.95, 1.35, a);
    double inset = s.hairlineDrop * top;
    switch (s.hairline) {
    case Hairline::Rounded:
        inset += 2.0 * bump(a, 0.62, 0.22);
        break;
    case Hairline::Straight:
        if (a < 1.2)
            inset = std::max(inset, outline - (OvalHead::kFaceCentre.y() - OvalHead::kHairlineY -
                                               s.hairlineDrop) /
                                                  std::cos(u));
        break;
    case Hairline::Peak:
        inset += 6 * std::pow(std::max(0.0, 1 - a / 0.2), 1.3);
        inset += 1.5 * (1 - bump(a, 0.45, 0.14));
        break;
    case Hairline::Receding:
        inset += 3.5 * bump(a, 0.0, 0.28);
        break;
    case Hairline::Low:
        inset += 3.0 * bump(a, 0.7, 0.3);
        break;
    }
    // The corners above the temples go back towards the face outline.
    inset -= s.recession * (inset - 0.5) * bump(a, 0.62, 0.2);
    // The temples: a shallow dip at the end of the forehead, then the sideburn in front of the
    // ear.
    inset += m_templeDepth * bump(a, 1.3, 0.17) * (1 - smoothstep(1.5, 1.75, a));
    inset += 0.35 * m_templeDepth * bump(a, 0.98, 0.12);
    // Every hairline its own curve.
    const double waves = 1.1 * m_lineWaves[0].amp * std::sin(3.0 * u + m_lineWaves[0].phase) +
                         0.7 * m_lineWaves[1].amp * std::sin(7.0 * u + m_lineWaves[1].phase) +
                         0.4 * m_lineWaves[2].amp * std::sin(17.0 * u + m_lineWaves[2].phase);
    inset += waves * (1 - smoothstep(1.2, 1.6, a));
    return outline - std::max(0.5, inset) * (1 - smoothstep(1.6, 1.75, a));
}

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

// The face opening as a mask (255 = bare). Over the forehead and the temples the hair does not
// stop at a line: it thins out over a few pixels, its inner edge ragged strand by strand, and a
// parting shows a little notch of scalp. Every bare pixel lies on a straight run out from the
// face, so no patch of skin is left inside the hair.
QImage Builder::openingMask() const
{
    QImage mask = maskOf(opening().united(OvalHead::neck()));
    // A crop combed from the middle shows no parting line at the front.
    const bool parting = s.parted && s.fringe == Fringe::None && s.extra != Extra::Buzz &&
                         (std::abs(s.part) > 0.05 || s.length >= kEarLobeY);
    const int left = 30;
    const int right = OvalHead::kWidth - 30;
    const int bottom = int(OvalHead::kEyeY + 30);
    for (int y = 50; y < bottom; ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = left; x < right; ++x) {
            const double dx = x + 0.5 - OvalHead::kFaceCentre.x();
            const double dy = OvalHead::kFaceCentre.y() - (y + 0.5);
            const double u = std::atan2(dx, dy);
            const double a = std::abs(u);
            if (a > 1.7)
                continue;
            const double r = std::hypot(dx, dy);
            const double edge = hairline(u);
            // Feather: widest over the forehead, narrow where the hair hangs past the cheek.
            const double feather = s.feather * (1 - 0.6 * smoothstep(1.3, 1.65, a)) + 0.8;
            const double step = (u + kPi) * edge / 2.5;
            const size_t k = size_t(std::max(0.0, step)) % m_fray.size();
            const double f = step - std::floor(step);
            const double fray = m_fray[k] * (1 - f) + m_fray[(k + 1) % m_fray.size()] * f;
            const double d = r - edge + (fray - 0.5) * feather * 0.3;
            // The thinning lies over the skin, inside the hairline: outside it there is no
            // forehead under the hair to show through.
            double bare = 1 - smoothstep(-0.85 * feather, 1.0, d);
            if (parting) {
                // A short notch of scalp where the parting meets the forehead; further back the
                // hair on both sides closes over it in this view.
                const double out = r - edge;
                const double across = std::abs(std::remainder(u - s.part, 2 * kPi)) * r;
                const double width = 1.3 - 0.4 * smoothstep(0, 7, out);
                const double strength = 1 - smoothstep(2, 7, out);
                if (out > -1)
                    bare = std::max(bare, strength * (1 - smoothstep(width * 0.5, width, across)));
            }
            line[x] = uchar(std::max(int(line[x]), int(std::lround(255 * bare))));
        }
    }
    return mask;
}

// Fine short hairs at the hairline, over the thinned edge: the hair's growth shows at its edge
// instead of a cut line. Parted hair falls forward and away from the parting; hair combed back
// leaves them standing up at its edge.
void Builder::hairlineHairs(Canvas& canvas, int count)
{
    for (int i = 0; i < count; ++i) {
        const double u = rng.symmetric(1.55);
        const double a = std::abs(u);
        const int side = u < s.part ? -1 : 1;
        const double edge = hairline(u);
        const double depth = rng.range(0.5, 3.0);
        const QPointF root = OvalHead::polarPoint(u, edge + depth);
        // Parted hair lies along the hairline away from the parting, dipping onto the skin.
        double angle =
            s.parted ? u + side * (kPi / 2 + rng.range(0.25, 0.7)) : u + kPi + rng.symmetric(0.6);
        if (a > 1.2)
            angle = u + kPi + rng.symmetric(0.3);
        const double length = rng.range(2.5, 6.5) * (a > 1.2 ? 0.7 : 1.0);
        const double bend = rng.symmetric(0.12);
        const float grey = float(s.shade * rng.range(0.8, 1.1));
        Strand strand;
        QPointF p = root;
        const int steps = int(length) + 1;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            strand.push_back({float(p.x()), float(p.y()), grey, float(0.7 * (1 - 0.6 * t)), 0.7f});
            p += QPointF(std::sin(angle), -std::cos(angle)) * (length / steps);
            angle += bend;
        }
        canvas.stroke(strand);
    }
}

} // namespace Hair
