#include "Builder.h"

namespace Hair {

// Curls: loops along the whole lock, growing from the root. Each lock is one ringlet: the
// front of every loop is lighter and the back darker, which is what makes a curl read as
// round.
void Builder::curl(Lock& lock)
{
    if (s.curlAmp <= 0)
        return;
    lock.spine = lock.path;
    const double phase = rng.range(0, 2 * kPi);
    const double period = s.curlLength * rng.range(0.8, 1.25);
    const double amp = s.curlAmp * rng.range(0.7, 1.3);
    double travelled = 0;
    std::vector<QPointF> out;
    out.reserve(lock.path.size());
    for (size_t i = 0; i < lock.path.size(); ++i) {
        if (i > 0)
            travelled += std::hypot(lock.path[i].x() - lock.path[i - 1].x(),
                                    lock.path[i].y() - lock.path[i - 1].y());
        // Curls form down the length: on the crown of a longer style the hair lies close to
        // the head in loose waves, as the weight of the curls below pulls it.
        const double grow =
            s.length < kEarLobeY ? smoothstep(0, 14, travelled) : smoothstep(8, 48, travelled);
        const double angle = 2 * kPi * travelled / period + phase;
        out.push_back(lock.path[i] +
                      QPointF(amp * grow * std::sin(angle), 0.6 * amp * grow * std::cos(angle)));
        if (i < lock.layer.size())
            lock.layer[i] = float(std::clamp(lock.layer[i] * (1 - 0.6 * grow) +
                                                 0.6 * grow * (0.5 + 0.5 * std::cos(angle)),
                                             0.0, 1.0));
    }
    lock.path = std::move(out);
    lock.spread = std::max(lock.spread, amp * 0.45);
}

// Very short hair on shaved parts of the head: tiny dashes along the scalp.
void Builder::stubble(std::vector<Strand>& out, double fromAngle, int count)
{
    // Under the clipped hairs the scalp reads as a close, even shadow of hair: a mottled base
    // that covers the whole shaved part, so no bare patch shows through. A fade lightens it
    // towards the ears, where the hair is clipped shortest.
    auto faded = [&](double u) {
        return s.fade * smoothstep(fromAngle + 0.1, kPi / 2 + 0.05, std::abs(u));
    };
    for (double u = std::max(fromAngle, 0.006); u <= kPi / 2 + 0.1; u += 0.012) {
        for (int side : {-1, 1}) {
            for (double layer = 0; layer <= 1.0; layer += 0.05) {
                const QPointF p = shellPoint(side * u, layer);
                // Lighter than the hair, but never so light that it reads as a highlight.
                // It starts in the hair's own tone under the end of the longer hair above, so
                // the two run into each other.
                const double lighter =
                    0.25 * smoothstep(fromAngle, fromAngle + 0.3, u) + 0.3 * faded(u);
                const double grey =
                    s.shade + (kBrightest - s.shade) * lighter * rng.range(0.7, 1.25);
                out.push_back({{float(p.x()), float(p.y()), float(grey), 0.9f, 3.0f},
                               {float(p.x()) + 0.5f, float(p.y()), float(grey), 0.9f, 3.0f}});
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        const int side = rng.chance(0.5) ? -1 : 1;
        const double u = side * rng.range(fromAngle, kPi / 2 + 0.1);
        const double layer = std::pow(rng.uniform(), 0.7) * 0.8;
        const QPointF p = shellPoint(u, layer);
        const double angle = u + side * rng.range(0.6, 1.3);
        const QPointF dir(std::sin(angle), -std::cos(angle));
        const double len = rng.range(2.0, 4.0);
        const double lighter = faded(u);
        if (rng.chance(0.6 * lighter))
            continue;
        const float grey = float(s.shade * rng.range(0.6, 0.95) * (1 + 0.6 * lighter));
        Strand strand;
        strand.push_back({float(p.x()), float(p.y()), grey, 0.8f, 1.0f});
        strand.push_back(
            {float(p.x() + dir.x() * len), float(p.y() + dir.y() * len), grey, 0.5f, 0.8f});
        out.push_back(strand);
    }
}

// Spikes: clumps pulled out from the head and drawn together at their tips.
void Builder::spikes(std::vector<Lock>& out, double fromU, double toU, int spikeCount,
                     double height, bool crest)
{
    for (int j = 0; j < spikeCount; ++j) {
        const double u = fromU + (toU - fromU) * (j + 0.5 + rng.symmetric(0.3)) / spikeCount;
        const QPointF base = shellPoint(u, rng.range(0.5, 0.9));
        const double h = height * rng.range(0.75, 1.15);
        QPointF tip;
        if (crest) {
            // A crest seen from the front: spikes fan upwards above the middle of the head.
            const double a = (j - (spikeCount - 1) / 2.0) / std::max(1, spikeCount - 1) * 1.4;
            tip =
                QPointF(OvalHead::kCentreX + std::sin(a) * h,
                        OvalHead::kSkullCentre.y() - OvalHead::kSkullRadiusY - std::cos(a) * h + 8);
        } else {
            const QPointF outer = shellPoint(u + rng.symmetric(0.08), 1.0);
            const QPointF d = outer - OvalHead::kFaceCentre;
            tip = outer + d / std::hypot(d.x(), d.y()) * h;
        }
        for (int i = 0; i < 60; ++i) {
            Lock lock;
            lock.grey = lockGrey();
            lock.shine = rng.range(0.5, 1.0);
            lock.spread = 0.5;
            lock.single = true;
            const QPointF root =
                crest ? QPointF(OvalHead::kCentreX + rng.symmetric(12),
                                rng.range(OvalHead::kSkullTopY, OvalHead::kHairlineY))
                      : base + QPointF(rng.symmetric(6), rng.symmetric(6));
            const int steps = int(std::hypot(tip.x() - root.x(), tip.y() - root.y())) + 2;
            // Bowed a little, like gelled hair.
            const QPointF bow(rng.symmetric(1.6), 0);
            for (int k = 0; k <= steps; ++k) {
                const double t = double(k) / steps;
                lock.path.push_back(root + (tip - root) * t + bow * (t * (1 - t) * 4));
                lock.layer.push_back(float(0.4 + 0.5 * t));
            }
            out.push_back(std::move(lock));
        }
    }
}

// An afro: tight coils packed into a big round shape around the head.
void Builder::coils(std::vector<Strand>& out, std::vector<Lock>& bodies, int count)
{
    for (int i = 0; i < count + count / 2; ++i) {
        const double u = rng.symmetric(2.0);
        const double layer = std::sqrt(rng.uniform());
        const QPointF c = shellPoint(u, layer);
        if (i >= count) {
            // Body: dark short locks that fill the mass between the coils.
            Lock lock;
            lock.grey = s.shade * 0.6;
            lock.spread = 3.5;
            lock.path = {c, c + QPointF(rng.symmetric(3), rng.symmetric(3))};
            lock.path.push_back(lock.path.back() + QPointF(rng.symmetric(3), rng.symmetric(3)));
            lock.layer = {0.5f, 0.5f, 0.5f};
            bodies.push_back(std::move(lock));
            continue;
        }
        const double radius = rng.range(1.4, 3.0);
        const double turns = rng.range(1.2, 2.6);
        const double a0 = rng.range(0, 2 * kPi);
        const QPointF drift(rng.symmetric(2.5), rng.symmetric(2.5));
        const double grey0 = s.shade * rng.range(0.8, 1.15);
        // Lighter towards the outside and the top.
        const double light =
            layer * smoothstep(OvalHead::kChinY - 7, OvalHead::kSkullTopY + 10, c.y());
        Strand strand;
        const int steps = int(turns * 2 * kPi * radius) + 3;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double a = a0 + turns * 2 * kPi * t;
            const QPointF p = c + drift * t + QPointF(radius * std::cos(a), radius * std::sin(a));
            const double g = std::clamp(grey0 * (0.75 + 0.25 * layer) +
                                            50 * s.shine * light * (0.5 - 0.5 * std::sin(a)),
                                        14.0, kBrightest);
            strand.push_back({float(p.x()), float(p.y()), float(g), 0.55f, 0.9f});
        }
        out.push_back(std::move(strand));
    }
}

// Ringlets: some of the curly locks wound into corkscrews round their own line. Each is a ribbon
// of strands on a helix: the half of every loop that turns away lies behind and in shadow, the
// near half is lit from the lamp's side with a glint where it faces it, and each loop is darker
// where it tucks under the loop above.
void Builder::ringlets(Canvas& canvas, const std::vector<Lock>& locks, int count, double dim)
{
    std::vector<const Lock*> curly;
    for (const Lock& lock : locks)
        if (lock.spine.size() >= 10 && !lock.single && !lock.bodyOnly)
            curly.push_back(&lock);
    if (curly.empty())
        return;
    const double share =
        std::min(1.0, double(count) / double(curly.size()) * (s.length < kEarLobeY ? 2.5 : 1.0));
    // The lamp and the half-way vector between lamp and eye, as in shadeAt().
    const double ll = std::sqrt(0.42 * 0.42 + 0.62 * 0.62 + 0.66 * 0.66);
    const double lx = -0.42 / ll, ly = -0.62 / ll, lz = 0.66 / ll;
    const double hl = std::sqrt(lx * lx + ly * ly + (lz + 1) * (lz + 1));
    const double hx = lx / hl, hy = ly / hl, hz = (lz + 1) / hl;
    std::vector<Strand> behind;
    std::vector<Strand> near;
    for (const Lock* lock : curly) {
        if (!rng.chance(share))
            continue;
        // The line of the ringlet at one-pixel steps, with the light of the whole mass on it.
        std::vector<QPointF> line{lock->spine.front()};
        std::vector<float> layerOf{lock->layer.empty() ? 0.7f : lock->layer.front()};
        for (size_t i = 1; i < lock->spine.size(); ++i) {
            const QPointF d = lock->spine[i] - line.back();
            const double len = std::hypot(d.x(), d.y());
            if (len < 1.0)
                continue;
            const int steps = int(len);
            for (int k = 1; k <= steps; ++k) {
                line.push_back(line.back() + d / len);
                layerOf.push_back(i < lock->layer.size() ? lock->layer[i] : 0.7f);
            }
        }
        // Hair that hangs winds into ringlets from about the temples down; on the crown of a
        // longer style the curls stay the small texture of the mass under them.
        size_t first = 0;
        const bool crop = s.length < kEarLobeY;
        if (!crop) {
            // Each ringlet starts winding at its own height, so they do not begin in a row.
            const double startY = OvalHead::kHairlineY + rng.range(14, 64);
            while (first < line.size() && line[first].y() < startY)
                ++first;
            line.erase(line.begin(), line.begin() + long(first));
            layerOf.erase(layerOf.begin(), layerOf.begin() + long(first));
        }
        if (crop && line.size() > 30) {
            // A crop's curls are short twists scattered over the head, not rows round it.
            const size_t span = size_t(rng.range(14, 26));
            const size_t from = size_t(rng.uniform() * double(line.size() - span));
            line =
                std::vector<QPointF>(line.begin() + long(from), line.begin() + long(from + span));
            layerOf = std::vector<float>(layerOf.begin() + long(from),
                                         layerOf.begin() + long(from + span));
            first = from;
        }
        const bool rooted = lock->rooted && first == 0;
        const size_t n = line.size();
        if (n < 10)
            continue;
        std::vector<QPointF> normals(n);
        std::vector<float> mass(n);
        for (size_t i = 0; i < n; ++i) {
            QPointF d = line[std::min(i + 3, n - 1)] - line[i > 3 ? i - 3 : 0];
            const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
            d /= len;
            normals[i] = QPointF(-d.y(), d.x());
            mass[i] = float((0.65 + 0.35 * layerOf[i]) * (0.7 + 0.5 * shadeAt(line[i], d).diffuse));
        }
        const double radius = s.curlAmp * (crop ? 1.2 : 1.9) * rng.range(0.6, 1.35);
        const double pitch = std::max(8.0, s.curlLength * 1.3 * rng.range(0.7, 1.45));
        const double ribbon = pitch * 0.6;
        const double phase = rng.range(0, 2 * kPi);
        const double grey = lock->grey * rng.range(0.9, 1.1);
        const double step = 0.9 / (radius + 1);
        const double length = double(n - 1);
        for (int j = 0; j < 12; ++j) {
            const double across = (j + 0.5) / 12 - 0.5; // -0.5 upper edge .. 0.5 lower edge
            const double offset = across * ribbon + rng.symmetric(0.3);
            const double r = radius * rng.range(0.85, 1.1);
            const double strandGrey = grey * rng.range(0.85, 1.15);
            const float width = float(rng.range(0.8, 1.3));
            const double glint = 120 * s.shine * rng.range(0.5, 1.0);
            Strand piece;
            bool pieceNear = false;
            auto flush = [&](bool nextNear) {
                if (piece.size() > 1)
                    (pieceNear ? near : behind).push_back(piece);
                // Pieces share their end point, so the loop runs on unbroken.
                const Vertex last = piece.empty() ? Vertex{} : piece.back();
                const bool keep = !piece.empty();
                piece.clear();
                if (keep)
                    piece.push_back(last);
                pieceNear = nextNear;
            };
            for (double theta = 0;; theta += step) {
                const double along = theta / (2 * kPi) * pitch + offset;
                if (along >= length)
                    break;
                if (along < 0)
                    continue;
                const size_t i = size_t(along);
                const double f = along - double(i);
                const size_t i1 = std::min(i + 1, n - 1);
                const QPointF c = line[i] * (1 - f) + line[i1] * f;
                const QPointF nrm = normals[i];
                const double grow = smoothstep(0, 24, along);
                const double a = theta + phase;
                const double ca = std::cos(a);
                const double sa = std::sin(a);
                const QPointF p = c + nrm * (r * grow * ca);
                const bool isNear = sa >= 0;
                if (isNear != pieceNear)
                    flush(isNear);
                // The surface of the ringlet faces out along the normal and towards the eye.
                const double nx = nrm.x() * ca, ny = nrm.y() * ca, nz = sa;
                const double diffuse = std::clamp(nx * lx + ny * ly + nz * lz, 0.0, 1.0);
                const double h = std::max(0.0, nx * hx + ny * hy + nz * hz);
                const double h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h16 = h8 * h8;
                double g = strandGrey * mass[i] * (0.55 + 0.85 * diffuse);
                double turn = std::fmod(a, 2 * kPi);
                if (isNear) {
                    // Tucked under the loop above: the start of each near half and the ribbon's
                    // upper edge.
                    g *= (0.6 + 0.4 * smoothstep(0, 1.0, turn)) * (0.85 + 0.3 * (across + 0.5));
                    g += glint * h16 * grow;
                } else {
                    g *= 0.6;
                }
                if (rooted && along < 18)
                    g *= 0.55 + 0.45 * smoothstep(0, 18, along);
                g *= dim;
                const double tip = smoothstep(length - 12, length, along);
                piece.push_back({float(p.x()), float(p.y()), float(std::clamp(g, 12.0, kBrightest)),
                                 float(0.8 * (1 - 0.7 * tip)), width * float(1 - 0.4 * tip)});
            }
            flush(false);
        }
    }
    for (const Strand& strand : behind)
        canvas.stroke(strand);
    for (const Strand& strand : near)
        canvas.stroke(strand);
}

} // namespace Hair
