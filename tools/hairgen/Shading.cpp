#include "Builder.h"

namespace Hair {

Builder::Shading Builder::shadeAt(QPointF p, QPointF dir) const
{
    static const double lx = -0.42, ly = -0.62, lz = 0.66;
    static const double hl = std::sqrt(lx * lx + ly * ly + (lz + 1) * (lz + 1));
    static const double hx = lx / hl, hy = ly / hl, hz = (lz + 1) / hl;
    const double rx = OvalHead::kSkullRadiusX + s.volumeSide + 6;
    const double ry = OvalHead::kSkullRadiusY + s.volumeTop + s.lift + 6;
    const double below = p.y() - OvalHead::kSkullCentre.y();
    const double widen = below > 0 ? below * (0.2 + s.flare / 100.0) : 0.0;
    const double nx = std::clamp((p.x() - OvalHead::kCentreX) / (rx + widen), -0.97, 0.97);
    const double ny =
        below < 0 ? std::clamp(below / ry, -0.97, 0.0) : -0.12 * smoothstep(0, 40, below);
    const double nz = std::sqrt(std::max(0.05, 1 - nx * nx - ny * ny));
    const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double diffuse = std::clamp(((nx * lx + ny * ly + nz * lz) / nl + 0.3) / 1.3, 0.0, 1.0);
    // The strand's direction in space: along the picture, tilted to lie on the surface.
    double tx = dir.x(), ty = dir.y();
    double tz = -(nx * tx + ny * ty) / nz;
    const double tl = std::max(1e-6, std::sqrt(tx * tx + ty * ty + tz * tz));
    const double th = (tx * hx + ty * hy + tz * hz) / tl;
    const double sine = std::sqrt(std::max(0.0, 1 - th * th));
    // sine^48 and sine^10 by squaring: this runs for every point of every strand.
    const double s2 = sine * sine, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    const double specular = 0.75 * s16 * s16 * s16 + 0.25 * s8 * s2;
    // Light that goes into the strand and comes back out of its far side leaves it at a steeper
    // angle and takes on the hair's own colour: a second, softer band, shifted along the
    // strands towards their tips. The strand's scales tilt it: the tangent leans off the
    // surface.
    const double shift = 0.32;
    const double t2x = tx / tl + shift * nx / nl, t2y = ty / tl + shift * ny / nl,
                 t2z = tz / tl + shift * nz / nl;
    const double t2l = std::sqrt(t2x * t2x + t2y * t2y + t2z * t2z);
    const double th2 = (t2x * hx + t2y * hy + t2z * hz) / t2l;
    const double sine2 = std::sqrt(std::max(0.0, 1 - th2 * th2));
    const double q2 = sine2 * sine2, q4 = q2 * q2, q8 = q4 * q4;
    return {diffuse, specular * (0.35 + 0.65 * diffuse), q8 * q8 * (0.3 + 0.7 * diffuse)};
}

std::vector<Builder::Frame> Builder::framesOf(const Lock& lock) const
{
    std::vector<Frame> frames(lock.path.size());
    double travelled = 0;
    for (size_t i = 0; i < lock.path.size(); ++i) {
        const QPointF p = lock.path[i];
        if (i > 0)
            travelled += std::hypot(p.x() - lock.path[i - 1].x(), p.y() - lock.path[i - 1].y());
        // The direction over a few pixels, so curls and waves do not swing the offset about.
        const QPointF next = lock.path[std::min(i + 5, lock.path.size() - 1)];
        const QPointF prev = lock.path[i > 5 ? i - 5 : 0];
        QPointF dir = next - prev;
        const double len = std::hypot(dir.x(), dir.y());
        dir = len > 1e-6 ? dir / len : QPointF(0, 1);
        // Darker deep in the hair and turned from the lamp, lighter along the highlight.
        double g = 1.0;
        const double layer = i < lock.layer.size() ? lock.layer[i] : 0.7;
        g *= 0.6 + 0.4 * layer;
        const Shading light = shadeAt(p, dir);
        g *= 0.55 + 0.65 * light.diffuse;
        frames[i] = {float(dir.x()),
                     float(dir.y()),
                     float(travelled),
                     float(g),
                     float(120 * s.shine * light.specular * (0.4 + 0.6 * layer)),
                     float(55 * s.shine * light.secondary * (0.4 + 0.6 * layer))};
    }
    // The second band shows on the lengths, not at the roots.
    const float length = std::max(1.0f, frames.empty() ? 1.0f : frames.back().travelled);
    for (Frame& f : frames)
        f.secondary *= float(smoothstep(0.3, 0.75, f.travelled / length));
    return frames;
}

} // namespace Hair
