#include "Builder.h"

namespace Hair {

// A strand that follows a lock from path index `from` to `to`, offset sideways by `offset`
// pixels, drawing in towards the lock at its tip.
Strand Builder::strandAlong(const Lock& lock, const std::vector<Frame>& frames, size_t from,
                            size_t to, double offset, double alpha, double width, bool clumpTips)
{
    Strand strand;
    if (to <= from + 1 || to > lock.path.size())
        return strand;
    const float strandGrey = float(lock.grey * (1 + lock.contrast * rng.symmetric(0.28)));
    const double shineDraw = rng.uniform();
    const float strandShine = float(lock.shine * (0.15 + 0.85 * shineDraw * shineDraw));
    const double drift = rng.symmetric(0.35);
    const float strandSheen = float(0.4 + 0.6 * rng.uniform());
    const double edge = std::abs(offset) / std::max(0.5, lock.spread * 1.7);
    const size_t n = to - from;
    const float rootDistance = frames[from].travelled;
    strand.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t i = from + k;
        const Frame& f = frames[i];
        const double t = double(k) / double(n - 1);
        double o = offset + drift * double(k) * 0.08;
        if (clumpTips)
            o *= 1.0 - 0.75 * smoothstep(0.55, 1.0, t);
        const double tip = smoothstep(0.8, 1.0, t);
        // Dark where the strand starts.
        float g = strandGrey * f.darkening;
        if (lock.rooted) {
            const float d = f.travelled - rootDistance;
            if (d < 18)
                g *= float(0.55 + 0.45 * smoothstep(0, 18, d));
        }
        g += strandShine * f.highlight + strandSheen * f.secondary;
        // Strands at the edge of their lock lie partly in the shadow of the locks beside it.
        g *= float(1 - 0.22 * std::min(1.0, edge * edge));
        strand[k] = {
            float(lock.path[i].x() - f.dy * o), float(lock.path[i].y() + f.dx * o),
            std::clamp(g, 12.0f, float(kBrightest)),
            float(alpha * (1.0 - 0.75 * tip) *
                  (lock.fadeIn > 0 ? smoothstep(0, lock.fadeIn, f.travelled - rootDistance) : 1.0)),
            float(width * (1.0 - 0.45 * tip))};
    }
    return strand;
}

void Builder::drawLocks(Canvas& canvas, const std::vector<Lock>& unlit, int strandsPerLock,
                        double alpha, bool body, double bodyDarkness)
{
    const std::vector<Lock>& locks = unlit;
    std::vector<std::vector<Frame>> frames;
    frames.reserve(locks.size());
    for (const Lock& lock : locks)
        frames.push_back(lock.bodyOnly || lock.path.size() < 3 ? std::vector<Frame>()
                                                               : framesOf(lock));
    if (body) {
        for (const Lock& lock : locks) {
            if (lock.path.size() < 3 || lock.single)
                continue;
            Strand core;
            const size_t end = lock.path.size() * 88 / 100;
            for (size_t i = 0; i < end; ++i) {
                const double t = double(i) / double(end);
                core.push_back(
                    {float(lock.path[i].x()), float(lock.path[i].y()),
                     float(lock.grey * bodyDarkness),
                     float(0.85 * (1 - smoothstep(0.7, 1.0, t)) *
                           (lock.fadeIn > 0 ? smoothstep(0, lock.fadeIn, double(i)) : 1.0)),
                     float(std::max(1.2, lock.spread * 1.3) * (1 - 0.5 * t))});
            }
            canvas.stroke(core);
        }
    }
    for (int round = 0; round < std::max(1, strandsPerLock); ++round) {
        for (size_t l = 0; l < locks.size(); ++l) {
            const Lock& lock = locks[l];
            if (lock.path.size() < 3 || (lock.single && round > 0) || lock.bodyOnly)
                continue;
            size_t from = 0;
            size_t to = lock.path.size();
            if (s.shortStrands > 0) {
                // Short hair: many short strands along the lock instead of a few long ones.
                const double length = s.shortStrands * rng.range(0.6, 1.4);
                from = size_t(rng.uniform() * double(lock.path.size()));
                to = std::min(lock.path.size(), from + size_t(length) + 2);
            } else {
                // Strands of a lock end at different lengths.
                to = std::max<size_t>(
                    3, size_t(double(to) * (1.0 - 0.25 * std::pow(rng.uniform(), 2.0))));
            }
            const Strand strand =
                strandAlong(lock, frames[l], from, to, rng.bell(lock.spread * 1.7),
                            alpha * rng.range(0.7, 1.2), rng.range(0.5, 1.4), true);
            if (!strand.empty())
                canvas.stroke(strand);
        }
    }
}

// Hanging part of a lock, from the end of its path down to endY.
void Builder::hang(Lock& lock, int side, double layer, double endY, double phase)
{
    if (lock.path.size() < 2)
        return;
    QPointF p = lock.path.back();
    if (p.y() >= endY)
        return;
    QPointF d0 = p - lock.path[lock.path.size() - 2];
    const double d0len = std::hypot(d0.x(), d0.y());
    d0 = d0len > 1e-6 ? d0 / d0len : QPointF(0, 1);
    const double startY = p.y();
    QPointF base = p;
    double travelled = 0;
    const double waveRamp = 30.0;
    const double sway = rng.range(0.5, 2.5);
    const double swayLength = rng.range(70, 140);
    const double swayPhase = rng.range(0, 2 * kPi);
    while (base.y() < endY && travelled < 400) {
        const double blend = smoothstep(0, 22, travelled);
        QPointF dir = d0 * (1 - blend) + QPointF(0, 1) * blend;
        const double len = std::hypot(dir.x(), dir.y());
        dir /= len;
        base += dir;
        travelled += 1;
        const double dy = base.y() - startY;
        double x = base.x();
        // Outward spread, more for the outer layers, and over the shoulders; the outer layers
        // also stand off the head a little as they leave it.
        x += side * s.flare / 100.0 * dy * (0.35 + 0.65 * layer);
        x += side * layer * s.volumeSide * 0.9 * smoothstep(0, 35, dy);
        const double shoulderX = std::abs(x - OvalHead::kCentreX);
        const double overShoulders = OvalHead::kShoulderY - 7;
        if (base.y() > overShoulders && shoulderX > 20)
            x += side * (base.y() - overShoulders) * 0.22 * smoothstep(20, 60, shoulderX);
        // Even straight hair sways a little from lock to lock.
        x += sway * std::sin(2 * kPi * dy / swayLength + swayPhase) * smoothstep(0, 40, dy);
        // Waves start below the ears and grow.
        x += s.waveAmp * smoothstep(0, waveRamp, dy) *
             std::sin(2 * kPi * base.y() / s.waveLength + phase);
        double y = base.y();
        // Ends turned under or flipped out.
        x -= side * s.endCurl * smoothstep(endY - 26, endY, base.y());
        y -= std::abs(s.endCurl) * 0.35 * smoothstep(endY - 12, endY, base.y());
        lock.path.push_back(QPointF(x, y));
        lock.layer.push_back(float(layer));
    }
}

void Builder::crownLocks(std::vector<Lock>& out, int count)
{
    // The parting splits the hair: the share of each side follows the angle it covers.
    const double leftSpan = kPi / 2 + s.part;
    const double rightSpan = kPi / 2 - s.part;
    for (int i = 0; i < count; ++i) {
        const int side = rng.uniform() * (leftSpan + rightSpan) < leftSpan ? -1 : 1;
        const double layer = std::pow(rng.uniform(), 0.8);
        const double endU = side * (kPi / 2 - 0.08 + rng.symmetric(0.06));
        const double startU = s.part + side * rng.range(0.0, 0.05);
        Lock lock;
        lock.grey = lockGrey();
        lock.shine = rng.range(0.5, 1.0);
        lock.spread = rng.range(1.2, 2.6);
        const double layerEnd = std::clamp(layer + rng.symmetric(0.12), 0.0, 1.0);
        // Locks wander a little between the layers instead of running strictly parallel.
        const double wander = rng.range(0.0, 0.07) * (layer > 0.1 ? 1.0 : 0.3);
        const double wanderPhase = rng.range(0, 2 * kPi);
        double u = startU;
        while ((endU - u) * side > 0) {
            const double t = (u - startU) / (endU - startU);
            const double lay = std::clamp(layer + (layerEnd - layer) * smoothstep(0, 1, t) +
                                              wander * std::sin(3 * kPi * t + wanderPhase) *
                                                  smoothstep(0, 0.15, t),
                                          0.0, 1.0);
            QPointF p = shellPoint(u, lay);
            // Waves on the crown itself (finger waves, crimped styles).
            if (s.waveAmp > 0 && s.length < kCheekY) {
                const double r = std::hypot(p.x() - OvalHead::kFaceCentre.x(),
                                            p.y() - OvalHead::kFaceCentre.y());
                const double w = 0.5 * s.waveAmp * std::sin(u * r / s.waveLength * 2 * kPi);
                p = OvalHead::polarPoint(u, r + w);
            }
            lock.path.push_back(p);
            lock.layer.push_back(float(lay));
            const double r =
                std::hypot(p.x() - OvalHead::kFaceCentre.x(), p.y() - OvalHead::kFaceCentre.y());
            u += side * 1.0 / std::max(20.0, r);
        }
        // Layered cuts are shorter round the face (the inner layers).
        // Curls never end in a straight line.
        double endY = s.length + rng.symmetric(4 + 3 * s.curlAmp);
        endY -= s.layers * (1 - layer) * std::max(0.0, s.length - (OvalHead::kEyeY + 12)) * 0.55;
        endY -= s.layers * rng.uniform() * 18;
        // Not every lock grows to the full length.
        endY -= 12 * std::pow(rng.uniform(), 3);
        hang(lock, side, layerEnd, endY, rng.range(0, 2 * kPi) * 0.25 + side * 0.0);
        // Short styles end above the ears: cut the path where it passes endY.
        if (s.length < kEarLobeY) {
            while (lock.path.size() > 3 && lock.path.back().y() > endY) {
                lock.path.pop_back();
                lock.layer.pop_back();
            }
        }
        curl(lock);
        out.push_back(std::move(lock));
    }
}

// Hair brushed back from the hairline: in front view the strands rise from the hairline and
// disappear over the top of the head (or run into a bun or ponytail).
void Builder::combedBackLocks(std::vector<Lock>& out, int count, double endU, double endLayer)
{
    for (int i = 0; i < count; ++i) {
        const double startU = rng.symmetric(kPi / 2 + 0.05);
        const double startLayer = rng.range(0.0, 0.12);
        Lock lock;
        lock.grey = lockGrey();
        lock.shine = rng.range(0.5, 1.0);
        lock.spread = rng.range(1.0, 2.2);
        const double targetU = endU + (startU - endU) * rng.range(0.25, 0.5);
        const int steps = 70;
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double u = startU + (targetU - startU) * smoothstep(0, 1, t);
            const double lay = startLayer + (endLayer - startLayer) * std::pow(t, 0.75);
            lock.path.push_back(shellPoint(u, lay));
            lock.layer.push_back(float(lay));
        }
        out.push_back(std::move(lock));
    }
}

void Builder::backLocks(std::vector<Lock>& out, int count, double length)
{
    const double halfWidth = OvalHead::kSkullRadiusX + s.volumeSide * 0.6;
    for (int i = 0; i < count; ++i) {
        const double f = rng.symmetric(1.0);
        const int side = f < 0 ? -1 : 1;
        Lock lock;
        lock.grey = lockGrey() * 0.78;
        lock.shine = rng.range(0.2, 0.6);
        lock.spread = rng.range(1.5, 3.0);
        lock.rooted = false;
        const QPointF start(OvalHead::kCentreX + f * halfWidth,
                            rng.range(OvalHead::kSkullCentre.y(), OvalHead::kSkullCentre.y() + 28));
        lock.path.push_back(start);
        lock.path.push_back(start + QPointF(side * 0.3, 1));
        lock.layer = {0.5f, 0.5f};
        const double endY = length + rng.symmetric(5) - s.layers * rng.uniform() * 20;
        hang(lock, side, 0.15 + 0.35 * std::abs(f), endY, rng.range(0, 2 * kPi) * 0.25);
        curl(lock);
        out.push_back(std::move(lock));
    }
}

void Builder::fringeLocks(std::vector<Lock>& out, int count)
{
    const double cx = OvalHead::kCentreX;
    // A fringe falls in overlapping pieces, each a bunch of locks drawn together at its tip and
    // cut to its own length, so the lower edge is broken and no forehead shows between the roots.
    struct Piece
    {
        double u;      // where its roots are centred
        double length; // how much longer or shorter than the fringe it is cut
        double lean;   // sideways lean of its tip
        double bow;    // how far it bows out sideways on the way down
    };
    std::vector<Piece> pieces;
    const double pieceWidth = s.fringe == Fringe::Wispy ? 0.09 : 0.075;
    for (double u = -s.fringeWidth; u <= s.fringeWidth; u += pieceWidth * rng.range(0.6, 0.9)) {
        double length = rng.symmetric(2.5);
        if (s.fringe == Fringe::Wispy)
            length = rng.range(-9, 3);
        if (s.fringe == Fringe::Short)
            length = rng.range(-7, 1);
        pieces.push_back({u, length, rng.symmetric(4.0), rng.symmetric(3.5)});
    }
    for (int i = 0; i < count; ++i) {
        double u = rng.symmetric(s.fringeWidth);
        if (s.fringe == Fringe::Curtain && std::abs(u) < 0.05)
            u = u < 0 ? -0.05 : 0.05;
        const Piece& piece = pieces[size_t(i) % pieces.size()];
        const bool pieced =
            s.fringe == Fringe::Straight || s.fringe == Fringe::Wispy || s.fringe == Fringe::Short;
        if (pieced)
            u = std::clamp(piece.u + rng.bell(pieceWidth), -s.fringeWidth, s.fringeWidth);
        // Combed forward from high on the crown, coming out from under the hair there.
        const bool forward = s.fringe != Fringe::Swept && s.fringe != Fringe::Curtain;
        const QPointF root = forward ? shellPoint(u * 0.8, rng.range(0.55, 0.9))
                                     : shellPoint(u, rng.range(0.15, 0.6));
        QPointF end;
        QPointF c1;
        QPointF c2;
        const double drop = s.fringeLength - root.y();
        switch (s.fringe) {
        case Fringe::Straight:
        case Fringe::Wispy:
        case Fringe::Short:
        case Fringe::None: {
            double endY = s.fringeLength + 5 * std::pow(u / s.fringeWidth, 2);
            double x = root.x() + (root.x() - cx) * 0.05 + s.sweep * 0.3;
            if (pieced) {
                // Drawn in towards the middle of its piece.
                const QPointF middle = shellPoint(piece.u, 0.4);
                x = x * 0.55 + (middle.x() + (middle.x() - cx) * 0.05 + s.sweep * 0.3) * 0.45 +
                    piece.lean + rng.symmetric(0.8);
                endY += piece.length + rng.symmetric(1.2);
            } else {
                x += rng.symmetric(1.5);
                endY += rng.symmetric(2.5);
            }

            end = QPointF(x, endY);
            // No strand of a fringe hangs plumb: each piece bows a little on its way down.
            const double bow = pieced ? piece.bow : 0.0;
            c1 = root + QPointF(s.sweep * 0.1 + bow, (endY - root.y()) * 0.45);
            c2 =
                end - QPointF(s.sweep * 0.15 + (x - root.x()) * 0.3 - bow, (endY - root.y()) * 0.3);
            break;
        }
        case Fringe::Swept: {
            const double dir = s.sweep >= 0 ? 1 : -1;
            const double reach = std::abs(s.sweep) * rng.range(0.55, 1.1);
            const double x = std::clamp(root.x() + dir * reach, OvalHead::kCentreX - 52,
                                        OvalHead::kCentreX + 52);
            // The swept edge runs down towards the side the fringe goes to.
            const double endY = s.fringeLength + dir * (x - cx) * 0.22 + rng.symmetric(3) - 4;
            end = QPointF(x, endY);
            c1 = root + QPointF(dir * reach * 0.15, drop * 0.35);
            c2 = end - QPointF(dir * reach * 0.45, std::max(4.0, (endY - root.y()) * 0.35));
            break;
        }
        case Fringe::Curtain: {
            const double dir = u < 0 ? -1 : 1;
            const double x = cx + dir * rng.range(34, 56);
            const double endY = s.fringeLength + rng.range(-2, 16) + std::abs(x - cx) * 0.15;
            end = QPointF(x, endY);
            c1 = root + QPointF(dir * 2, drop * 0.45);
            c2 = end - QPointF(dir * 12, 14);
            break;
        }
        }
        Lock lock;
        lock.grey = lockGrey();
        lock.shine = rng.range(0.3, 0.7);
        lock.spread = s.fringe == Fringe::Wispy ? rng.range(0.8, 1.6) : rng.range(1.4, 2.6);
        lock.contrast = 0.55;
        lock.rooted = false;
        lock.fadeIn = forward ? 0.45 * std::max(8.0, end.y() - root.y()) : 6.0;
        const int steps = std::max(8, int(std::hypot(end.x() - root.x(), end.y() - root.y())));
        for (int k = 0; k <= steps; ++k) {
            const double t = double(k) / steps;
            const double a = (1 - t) * (1 - t) * (1 - t);
            const double b = 3 * (1 - t) * (1 - t) * t;
            const double c = 3 * (1 - t) * t * t;
            const double d = t * t * t;
            lock.path.push_back(root * a + c1 * b + c2 * c + end * d);
            lock.layer.push_back(float(0.4 - 0.15 * t));
        }
        out.push_back(std::move(lock));
    }
}

// Tufts: little clumps standing out of the outline of a short cut, leaning the way the hair is
// combed, so the crown's silhouette is broken rather than a smooth dome.
void Builder::tufts(std::vector<Lock>& out, int count)
{
    for (int j = 0; j < count; ++j) {
        const double u = rng.symmetric(1.45);
        const int lean = u < s.part ? -1 : 1;
        const QPointF base = shellPoint(u, 0.8);
        const QPointF outer = shellPoint(u + lean * rng.range(0.03, 0.1), 1.0);
        const QPointF d = outer - OvalHead::kFaceCentre;
        const QPointF tip = outer + d / std::hypot(d.x(), d.y()) * rng.range(0.5, 3.0);
        for (int i = 0; i < 16; ++i) {
            Lock lock;
            lock.grey = lockGrey();
            lock.shine = rng.range(0.4, 0.9);
            lock.spread = 0.5;
            lock.single = true;
            const QPointF root = base + QPointF(rng.symmetric(3), rng.symmetric(3));
            const QPointF end = tip + QPointF(rng.symmetric(1.5), rng.symmetric(1.5));
            const int steps = int(std::hypot(end.x() - root.x(), end.y() - root.y())) + 2;
            for (int k = 0; k <= steps; ++k) {
                const double t = double(k) / steps;
                lock.path.push_back(root + (end - root) * t);
                lock.layer.push_back(float(0.5 + 0.4 * t));
            }
            out.push_back(std::move(lock));
        }
    }
}

// A few stray hairs off the outline.
void Builder::flyaways(std::vector<Strand>& out, int count)
{
    for (int i = 0; i < count; ++i) {
        const double u = rng.symmetric(kPi / 2 + 0.2);
        QPointF p = shellPoint(u, rng.range(0.7, 1.0));
        double angle = u + rng.symmetric(0.9);
        const double len = rng.range(8, 24);
        const double bend = rng.symmetric(0.08);
        Strand strand;
        for (int k = 0; k <= int(len); ++k) {
            const double t = k / len;
            strand.push_back(
                {float(p.x()), float(p.y()), float(s.shade * 1.1), float(0.4 * (1 - t)), 0.5f});
            p += QPointF(std::sin(angle), -std::cos(angle));
            angle += bend;
        }
        out.push_back(strand);
    }
}

} // namespace Hair
