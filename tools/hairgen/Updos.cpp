#include "Builder.h"

// Gathered hair drawn as solid volumes: buns, plaits and tails. Each is lit as a shape of its own
// (a ball, a tube of lobes, a tube) by the same lamp as the rest of the hair, with a shadow where
// it meets the hair under it, so it reads as something sitting on the head rather than a flat
// patch stuck onto the picture. Strands go straight onto the canvas: their light is worked out
// here, per point, from the volume they lie on.

namespace Hair {

namespace {

// The lamp (above and to the left of the camera) and the half-way direction between it and the
// eye, as in the light of the hair on the head.
struct Lamp
{
    double lx, ly, lz;
    double hx, hy, hz;
};

const Lamp& lamp()
{
    static const Lamp l = [] {
        const double x = -0.42, y = -0.62, z = 0.66;
        const double n = std::sqrt(x * x + y * y + z * z);
        Lamp r{x / n, y / n, z / n, 0, 0, 0};
        const double hl = std::sqrt(r.lx * r.lx + r.ly * r.ly + (r.lz + 1) * (r.lz + 1));
        r.hx = r.lx / hl;
        r.hy = r.ly / hl;
        r.hz = (r.lz + 1) / hl;
        return r;
    }();
    return l;
}

// Grey of a strand point on a surface with the normal n, the strand running along t: a soft
// diffuse term, darker towards the silhouette, and the strand's own sheen (brightest where it
// runs square to the half-way direction).
double litGrey(double base, double shine, double nx, double ny, double nz, double tx, double ty)
{
    const Lamp& l = lamp();
    const double diffuse = std::clamp(nx * l.lx + ny * l.ly + nz * l.lz, 0.0, 1.0);
    const double tz = nz > 0.05 ? -(nx * tx + ny * ty) / nz : 0.0;
    const double tl = std::max(1e-6, std::sqrt(tx * tx + ty * ty + tz * tz));
    const double th = (tx * l.hx + ty * l.hy + tz * l.hz) / tl;
    const double sine = std::sqrt(std::max(0.0, 1 - th * th));
    const double s2 = sine * sine, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    const double sheen = 0.7 * s16 * s16 + 0.3 * s8;
    const double g = base * (0.32 + 0.95 * diffuse) * (0.55 + 0.45 * nz) +
                     95 * shine * sheen * (0.3 + 0.7 * diffuse);
    return std::clamp(g, 10.0, kBrightest);
}

// A line through the points at one-pixel steps (Catmull-Rom), with its unit normals.
struct Line
{
    std::vector<QPointF> points;
    std::vector<QPointF> normals;
};

Line resample(const std::vector<QPointF>& spine)
{
    Line line;
    for (size_t i = 0; i + 1 < spine.size(); ++i) {
        const QPointF p0 = spine[i > 0 ? i - 1 : 0];
        const QPointF p1 = spine[i];
        const QPointF p2 = spine[i + 1];
        const QPointF p3 = spine[std::min(i + 2, spine.size() - 1)];
        const int steps = std::max(2, int(std::hypot(p2.x() - p1.x(), p2.y() - p1.y())));
        for (int k = 0; k < steps; ++k) {
            const double t = double(k) / steps;
            const double t2 = t * t;
            const double t3 = t2 * t;
            line.points.push_back(0.5 * ((2 * p1) + (-p0 + p2) * t +
                                         (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                         (-p0 + 3 * p1 - 3 * p2 + p3) * t3));
        }
    }
    line.points.push_back(spine.back());
    const size_t n = line.points.size();
    line.normals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const QPointF d = line.points[std::min(i + 2, n - 1)] - line.points[i > 2 ? i - 2 : 0];
        const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
        line.normals[i] = QPointF(-d.y() / len, d.x() / len);
    }
    return line;
}

} // namespace

// The shadow a gathered shape throws on the hair under it: soft, a little below and to the
// right, away from the lamp.
void Builder::contactShadow(Canvas& canvas, const std::vector<QPointF>& outline, double width)
{
    Strand shadow;
    for (const QPointF& p : outline)
        shadow.push_back({float(p.x() + 1.5), float(p.y() + 2.5), 70.0f, 0.35f, float(width)});
    canvas.stroke(shadow, true);
}

// A bun: a ball of hair wound round its middle. The strands run in arcs round the centre,
// each a little tighter as it goes, lit as the ball they lie on.
void Builder::bun(Canvas& canvas, QPointF centre, double rx, double ry, int count, bool messy)
{
    std::vector<QPointF> rim;
    for (int k = 0; k <= 24; ++k) {
        const double a = 2 * kPi * k / 24;
        rim.push_back(centre + QPointF(rx * 0.75 * std::cos(a), ry * 0.8 * std::sin(a)));
    }
    contactShadow(canvas, rim, std::min(rx, ry) * 0.9);
    // The dark mass under the strands.
    for (double f = 0.05; f <= 1.0; f += 0.19) {
        Strand ring;
        for (int k = 0; k <= 40; ++k) {
            const double a = 2 * kPi * k / 40;
            const QPointF p = centre + QPointF(rx * f * std::cos(a), ry * f * std::sin(a));
            const double nx = f * std::cos(a), ny = f * std::sin(a);
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            // Dark towards the rim, where the bun turns away and meets the hair, lighter over
            // its middle.
            const double g = litGrey(s.shade * (0.85 - 0.3 * f), 0.0, nx, ny, nz, -ny, nx);
            ring.push_back({float(p.x()), float(p.y()), float(g), 0.9f, 3.5f});
        }
        canvas.stroke(ring);
    }
    for (int i = 0; i < count; ++i) {
        const double r = std::sqrt(rng.range(0.04, 1.0));
        const double a0 = rng.range(0, 2 * kPi);
        const double sweep = rng.range(1.2, 3.0) * (rng.chance(0.5) ? 1 : -1);
        const double grey = s.shade * rng.range(0.8, 1.2);
        const double shine = s.shine * rng.range(0.5, 1.0);
        const double wobble = messy ? rng.range(0.0, 0.12) : 0.0;
        const int steps = int(std::abs(sweep) * r * std::max(rx, ry)) + 4;
        Strand strand;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double a = a0 + sweep * t;
            double rr = r * (1.0 - 0.15 * t);
            rr *= 1 + wobble * std::sin(a * 3 + a0);
            const double nx = rr * std::cos(a), ny = rr * std::sin(a);
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            const QPointF p(centre.x() + rx * nx, centre.y() + ry * ny);
            const double dir = sweep > 0 ? 1 : -1;
            // The tight turns at the middle of the bun catch no sheen of their own.
            const double g =
                litGrey(grey, shine * smoothstep(0.15, 0.55, rr), nx, ny, nz, -ny * dir, nx * dir);
            strand.push_back({float(p.x()), float(p.y()), float(g),
                              float(0.7 * (1 - 0.6 * smoothstep(0.8, 1.0, t))),
                              float(rng.range(0.6, 1.2))});
        }
        canvas.stroke(strand);
    }
    if (messy) {
        // Loose ends standing out of a messy bun.
        for (int i = 0; i < count / 40; ++i) {
            const double a = rng.range(0, 2 * kPi);
            QPointF p = centre + QPointF(rx * 0.8 * std::cos(a), ry * 0.8 * std::sin(a));
            double angle = kPi / 2 - a + rng.symmetric(0.8);
            const double length = rng.range(5, 12);
            const double bend = rng.symmetric(0.15);
            Strand strand;
            for (int k = 0; k <= int(length); ++k) {
                const double t = k / length;
                strand.push_back({float(p.x()), float(p.y()), float(s.shade * 1.05),
                                  float(0.5 * (1 - t)), 0.6f});
                p += QPointF(std::sin(angle), -std::cos(angle));
                angle += bend;
            }
            canvas.stroke(strand);
        }
    }
}

// A plait along the spine, seen from its front: lobes come in from each edge in turn and run
// down and in past the middle, where the next lobe crosses over them. The plait is lit as a
// tube, and each lobe again as a rounded lock that goes into shadow where it tucks under the
// next one, so the crossings read as depth.
void Builder::plait(Canvas& canvas, const std::vector<QPointF>& spine, double widthTop,
                    double widthMiddle, double widthTip, int strandsPerLobe, bool tail)
{
    const Line line = resample(spine);
    const size_t n = line.points.size();
    auto widthAt = [&](double t) {
        return t < 0.3 ? widthTop + (widthMiddle - widthTop) * smoothstep(0, 0.3, t)
                       : widthMiddle + (widthTip - widthMiddle) * smoothstep(0.3, 1.0, t);
    };
    auto at = [&](double along, double across, QPointF* normal) {
        const size_t i = std::min(n - 1, size_t(std::max(0.0, along)));
        *normal = line.normals[i];
        return line.points[i] + line.normals[i] * across;
    };
    const double end = tail ? double(n) * 0.86 : double(n - 1);
    // The shadow on the hair under the plait and its dark core.
    std::vector<QPointF> middle(line.points.begin(), line.points.begin() + long(end));
    contactShadow(canvas, middle, widthMiddle * 0.8);
    for (double f = -0.7; f <= 0.71; f += 0.35) {
        Strand core;
        for (size_t k = 0; k < size_t(end); k += 2) {
            const double w = widthAt(double(k) / double(n - 1));
            QPointF nrm;
            const QPointF p = at(double(k), f * w * 0.5, &nrm);
            core.push_back({float(p.x()), float(p.y()), float(s.shade * 0.45), 0.9f,
                            float(std::max(2.0, w * 0.3))});
        }
        canvas.stroke(core);
    }
    const double lobeStep = widthMiddle * 0.42;
    const int lobes = std::max(1, int(end / lobeStep) - 1);
    for (int j = 0; j < lobes; ++j) {
        const int dir = j % 2 == 0 ? 1 : -1;
        const double a0 = j * lobeStep;
        const double lobeGrey = s.shade * rng.range(0.9, 1.1);
        for (int i = 0; i < strandsPerLobe; ++i) {
            const double f = rng.bell(1.0);
            const double grey = lobeGrey * rng.range(0.85, 1.15);
            const double shine = s.shine * rng.range(0.5, 1.0);
            Strand strand;
            QPointF previous;
            for (int k = 0; k <= 22; ++k) {
                const double t = k / 22.0;
                const double bulge = std::sin(t * kPi);
                const double along =
                    a0 + t * lobeStep * 1.7 + f * lobeStep * 0.9 * (0.3 + 0.7 * bulge);
                const double w = widthAt(std::min(along, end) / double(n - 1)) * 0.5;
                const double across = dir * w * (1 - 1.25 * t) * (1 - 0.12 * std::abs(f));
                QPointF nrm;
                const QPointF p = at(along, across, &nrm);
                // The tube: its normal turns from the plait's edge to facing the eye.
                const double c = std::clamp(across / std::max(1.0, w), -0.98, 0.98);
                double nx = nrm.x() * c, ny = nrm.y() * c;
                double nz = std::sqrt(1 - c * c);
                // The lobe's own roundness across its strands.
                const double lobe = 0.6 + 0.4 * std::sqrt(std::max(0.0, 1 - f * f));
                const QPointF d = k == 0 ? QPointF(0, 1) : p - previous;
                previous = p;
                double g = litGrey(grey, shine * lobe, nx, ny, nz, d.x(), d.y()) * lobe;
                // Tucked under the lobes at both ends.
                g *= 0.45 + 0.55 * std::pow(bulge, 0.6);
                strand.push_back({float(p.x()), float(p.y()),
                                  float(std::clamp(g, 10.0, kBrightest)), 0.75f,
                                  float(rng.range(0.7, 1.2))});
            }
            canvas.stroke(strand);
        }
    }
    if (tail) {
        // The loose end below the tie.
        std::vector<QPointF> rest;
        for (double k = double(lobes + 1) * lobeStep; k < double(n - 1); k += 6)
            rest.push_back(line.points[size_t(k)]);
        rest.push_back(line.points.back());
        if (rest.size() >= 3)
            this->tail(canvas, rest, widthTip * 0.9, widthTip * 1.2, widthTip * 1.5,
                       strandsPerLobe * 6);
    }
}

// A gathered tail of loose hair along the spine (a ponytail, a bunch): a tube of strands that
// fans a little at its end.
void Builder::tail(Canvas& canvas, const std::vector<QPointF>& spine, double widthTop,
                   double widthMiddle, double widthTip, int count)
{
    const Line line = resample(spine);
    std::vector<QPointF> middle(line.points.begin(),
                                line.points.begin() + long(line.points.size() * 3 / 4));
    contactShadow(canvas, middle, widthMiddle * 0.6);
    const double n = double(line.points.size() - 1);
    auto widthAt = [&](double t) {
        return t < 0.3 ? widthTop + (widthMiddle - widthTop) * smoothstep(0, 0.3, t)
                       : widthMiddle + (widthTip - widthMiddle) * smoothstep(0.3, 1.0, t);
    };
    for (double f = -0.6; f <= 0.61; f += 0.3) {
        Strand core;
        for (size_t k = 0; k < size_t(n * 0.9); k += 2) {
            const double w = widthAt(double(k) / n);
            const QPointF p = line.points[k] + line.normals[k] * (f * w * 0.5);
            core.push_back({float(p.x()), float(p.y()), float(s.shade * 0.45), 0.9f,
                            float(std::max(2.0, w * 0.3))});
        }
        canvas.stroke(core);
    }
    const double wavePhase = rng.range(0, 2 * kPi);
    for (int i = 0; i < count; ++i) {
        const double f = rng.bell(1.0);
        const double endT = rng.range(0.75, 1.0);
        const double grey = s.shade * rng.range(0.8, 1.2);
        const double shine = s.shine * rng.range(0.5, 1.0);
        const double curlPhase = rng.range(0, 2 * kPi);
        Strand strand;
        for (size_t k = 0; k < size_t(n * endT); ++k) {
            const double t = double(k) / n;
            const double w = widthAt(t) * 0.5;
            QPointF p = line.points[k] + line.normals[k] * (f * w);
            p += line.normals[k] * (s.waveAmp * 0.5 * smoothstep(0, 0.3, t) *
                                    std::sin(2 * kPi * double(k) / s.waveLength + wavePhase));
            if (s.curlAmp > 0)
                p += QPointF(s.curlAmp * 0.8 * std::sin(k * 2 * kPi / s.curlLength + curlPhase),
                             s.curlAmp * 0.5 * std::cos(k * 2 * kPi / s.curlLength + curlPhase)) *
                     smoothstep(0, 0.2, t);
            const QPointF nrm = line.normals[k];
            const double c = std::clamp(f, -0.98, 0.98);
            const double nz = std::sqrt(1 - c * c);
            // The strands run along the line: square to its normal.
            const double g = litGrey(grey, shine, nrm.x() * c, nrm.y() * c, nz, nrm.y(), -nrm.x());
            const double tip = smoothstep(endT - 0.12, endT, t);
            strand.push_back({float(p.x()), float(p.y()), float(g), float(0.7 * (1 - 0.7 * tip)),
                              float(rng.range(0.6, 1.2) * (1 - 0.4 * tip))});
        }
        canvas.stroke(strand);
    }
}

} // namespace Hair
