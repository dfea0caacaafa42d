#include "HairRender.h"

#include "Builder.h"

namespace Hair {

// How a hairstyle is drawn.
//
// Hair is laid out in the polar frame of the Oval head: an angle u round the face centre and a
// layer lambda between the edge of the face (0) and the outside of the hair (1), where the
// outside is the skull grown by the style's volume. A lock of hair runs at a steady layer from
// the parting round the head to the temple and then hangs under gravity, with waves, curls and
// turned ends added on the way. Each lock is drawn as a dark body stroke and then as dozens of
// thin, partly transparent strands that spread round it and gather towards their tips; every
// strand is darker at its root and catches light in a band across the crown.
//
// The picture is drawn in three passes: the hair behind the head (hidden behind the face, neck
// and shoulders), the hair on and around the head (hidden behind the face), and last whatever
// lies in front of the face: the fringe.

namespace {

// Where a ponytail, plait or bunch ends: its tip, tie and all, stays inside the picture.
double tailEnd(double length)
{
    return std::min(length, OvalHead::kHeight - 6.0);
}

} // namespace

QImage Builder::build()
{
    Canvas canvas(OvalHead::kWidth, OvalHead::kHeight);
    const double density = s.density / 100.0;
    const int strandsPerLock = std::max(4, int(std::lround(14 * density)));

    QPainterPath body = OvalHead::faceArea().united(OvalHead::neckAndShoulders());

    // 1. Behind the head.
    if (s.backLength > 0) {
        std::vector<Lock> back;
        backLocks(back, int(260 * density));
        drawLocks(canvas, back, strandsPerLock / 2 + 2, 0.5, true, 0.45);
        ringlets(canvas, back, int(24 * density), 0.8);
        canvas.clear(maskOf(body));
    }

    // 2. On and around the head. First the shadowed depth of the hair, all over the scalp from
    // the hairline up: whatever the locks on top leave between them is hair in shadow, never a
    // bare patch.
    for (double u = 0; u <= kPi / 2 + 0.15; u += 0.012) {
        for (int side : {-1, 1}) {
            for (double layer = 0.0; layer <= 1.0; layer += 0.05) {
                const QPointF p = shellPoint(side * u, layer);
                const float grey = float(s.shade * rng.range(0.45, 0.6));
                canvas.stroke({{float(p.x()), float(p.y()), grey, 0.9f, 3.0f},
                               {float(p.x()) + 0.5f, float(p.y()), grey, 0.9f, 3.0f}});
            }
        }
    }
    std::vector<Lock> locks;
    std::vector<Strand> loose;
    const bool shavedSides = s.extra == Extra::Mohawk || s.extra == Extra::Undercut;
    switch (s.extra) {
    case Extra::Afro: {
        std::vector<Lock> bodies;
        coils(loose, bodies, int(5200 * density));
        drawLocks(canvas, bodies, 0, 0.0, true, 1.0);
        break;
    }
    case Extra::Buzz:
        stubble(loose, 0.0, int(9000 * density));
        break;
    case Extra::Mohawk:
        stubble(loose, 0.0, int(5600 * density));
        spikes(locks, -0.3, 0.3, 9, 30, true);
        break;
    case Extra::Undercut: {
        stubble(loose, 0.9, int(2600 * density));
        std::vector<Lock> all;
        crownLocks(all, int(420 * density));
        // Keep the top only: the part of each lock above the shaved line.
        for (Lock& lock : all) {
            size_t keep = 0;
            while (keep < lock.path.size()) {
                const QPointF d = lock.path[keep] - OvalHead::kFaceCentre;
                const double u = std::atan2(d.x(), -d.y());
                if (std::abs(u) > 1.05)
                    break;
                ++keep;
            }
            lock.path.resize(keep);
            lock.layer.resize(keep);
            if (keep > 3)
                locks.push_back(std::move(lock));
        }
        break;
    }
    case Extra::TopBun:
        combedBackLocks(locks, int(380 * density), 0.0, 1.0);
        bun(locks, QPointF(OvalHead::kCentreX, OvalHead::kSkullTopY - 8), 17, 14,
            int(1100 * density));
        break;
    case Extra::TwoBuns:
        crownLocks(locks, int(300 * density));
        bun(locks, QPointF(OvalHead::kCentreX - 40, OvalHead::kSkullTopY + 8), 15, 13,
            int(800 * density));
        bun(locks, QPointF(OvalHead::kCentreX + 40, OvalHead::kSkullTopY + 8), 15, 13,
            int(800 * density));
        break;
    case Extra::Ponytail:
    case Extra::Braid: {
        combedBackLocks(locks, int(380 * density), s.side * 1.4, 1.0);
        // Over the shoulder, clear of the cheek and jaw.
        const double x = OvalHead::kCentreX + s.side * 68;
        const double y = OvalHead::kEyeY;
        std::vector<QPointF> spine = {
            QPointF(x - s.side * 6, y + 20), QPointF(x + s.side * 4, y + 40),
            QPointF(x + s.side * 6, y + 82), QPointF(x - s.side * 2, y + 127),
            QPointF(x - s.side * 8, tailEnd(s.length))};
        const bool braid = s.extra == Extra::Braid;
        bundle(locks, spine, braid ? 16 : 18, braid ? 32 : 34, braid ? 8 : 10,
               int(braid ? 3200 * density : 3000 * density), braid);
        break;
    }
    case Extra::TwoBraids:
    case Extra::Pigtails: {
        crownLocks(locks, int(360 * density));
        const bool braids = s.extra == Extra::TwoBraids;
        const double y = OvalHead::kEyeY;
        for (int side : {-1, 1}) {
            const double x = OvalHead::kCentreX + side * 66;
            std::vector<QPointF> spine =
                braids ? std::vector<QPointF>{QPointF(x, y + 18), QPointF(x + side * 2, y + 52),
                                              QPointF(x - side * 4, y + 97),
                                              QPointF(x - side * 10, tailEnd(s.length))}
                       : std::vector<QPointF>{QPointF(x, y + 14), QPointF(x + side * 12, y + 42),
                                              QPointF(x + side * 16, y + 82),
                                              QPointF(x + side * 14, tailEnd(s.length))};
            bundle(locks, spine, braids ? 12 : 12, braids ? 26 : 28, braids ? 7 : 6,
                   int((braids ? 2600 : 2000) * density), braids);
        }
        break;
    }
    case Extra::Spikes:
        crownLocks(locks, int(380 * density));
        spikes(locks, -1.0, 1.0, 16, 10, false);
        break;
    case Extra::Beehive:
    case Extra::None:
    case Extra::Locs:
    case Extra::Rolls:
        if (s.parted)
            crownLocks(locks, int(430 * density));
        else
            combedBackLocks(locks, int(430 * density), 0.0, 1.0);
        if (s.extra == Extra::Rolls) {
            bun(locks, QPointF(OvalHead::kCentreX - 30, OvalHead::kSkullTopY + 10), 22, 15,
                int(1000 * density));
            bun(locks, QPointF(OvalHead::kCentreX + 30, OvalHead::kSkullTopY + 10), 22, 15,
                int(1000 * density));
        }
        break;
    }

    // A short cut that is not slicked down shows its texture at the outline.
    if (s.length < kEarLobeY && s.shine < 1.25 && s.curlAmp <= 0 &&
        (s.extra == Extra::None || s.extra == Extra::Undercut))
        tufts(locks, int(34 * density));

    const bool gathered = s.extra == Extra::Ponytail || s.extra == Extra::Braid;
    if (!s.parted && s.length > kEarLobeY && !gathered) {
        // Brushed back but long: the length falls at the sides from behind the ears.
        std::vector<Lock> sides;
        crownLocks(sides, int(200 * density));
        for (Lock& lock : sides) {
            // Only the part below the temples shows.
            size_t first = 0;
            while (first < lock.path.size() && lock.path[first].y() < OvalHead::kEyeY - 6)
                ++first;
            if (lock.path.size() - first > 4) {
                lock.path.erase(lock.path.begin(), lock.path.begin() + long(first));
                lock.layer.erase(lock.layer.begin(), lock.layer.begin() + long(first));
                lock.rooted = false;
                locks.push_back(std::move(lock));
            }
        }
    }

    if (s.extra == Extra::Locs) {
        // Rope-like locks: thick dark bodies with strands twisting round them.
        for (Lock& lock : locks) {
            lock.spread = 2.2;
            std::vector<QPointF> twisted;
            const double phase = rng.range(0, 2 * kPi);
            for (size_t k = 0; k < lock.path.size(); ++k) {
                const QPointF d =
                    lock.path[std::min(k + 1, lock.path.size() - 1)] - lock.path[k > 0 ? k - 1 : 0];
                const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
                twisted.push_back(lock.path[k] +
                                  QPointF(-d.y(), d.x()) / len * (0.8 * std::sin(k * 0.9 + phase)));
            }
            lock.path = twisted;
        }
        drawLocks(canvas, locks, strandsPerLock / 2, 0.55, true, 0.5);
    } else if (!locks.empty()) {
        // Under ringlets the rest of the curly hair is the shadowed mass between them.
        const bool ringleted = s.curlAmp > 0;
        drawLocks(canvas, locks, ringleted ? strandsPerLock / 2 : strandsPerLock, 0.5, true,
                  shavedSides ? 0.6 : 0.55);
        if (ringleted)
            ringlets(canvas, locks, int(46 * density), 1.0);
    }
    for (const Strand& strand : loose)
        canvas.stroke(strand);
    if (s.frizz > 0) {
        std::vector<Strand> stray;
        flyaways(stray, int(160 * s.frizz * density));
        for (const Strand& strand : stray)
            canvas.stroke(strand);
    }
    const bool crop = s.extra != Extra::Afro && s.extra != Extra::Spikes && s.backLength <= 0 &&
                      (s.length < kEarLobeY || s.extra == Extra::Buzz || shavedSides);
    if (crop) {
        // The hair cut round the ears, leaving a sideburn in front of each.
        QPainterPath ears;
        ears.setFillRule(Qt::WindingFill);
        for (int side : {-1, 1}) {
            const QPointF ear(OvalHead::kCentreX + side * 66, OvalHead::kEyeY + 13);
            ears.addEllipse(ear, 9, 17);
            // Nothing of a crop hangs below the ears.
            ears.addRect(side < 0
                             ? QRectF(0, ear.y(), ear.x() + 9, OvalHead::kHeight)
                             : QRectF(ear.x() - 9, ear.y(), OvalHead::kWidth, OvalHead::kHeight));
        }
        canvas.clear(maskOf(ears));
    }
    canvas.clear(openingMask());
    hairlineHairs(canvas, int(150 * density));

    // 3. In front of the face.
    if (s.fringe != Fringe::None) {
        std::vector<Lock> fringe;
        const int count = s.fringe == Fringe::Wispy ? 70 : 170;
        fringeLocks(fringe, int(count * density));
        // The fringe shades the hair it lies on, just under its own strands.
        for (const Lock& lock : fringe) {
            Strand shadow;
            for (size_t i = 0; i < lock.path.size(); i += 2)
                shadow.push_back({float(lock.path[i].x() + 1.5), float(lock.path[i].y() + 2.5),
                                  60.0f, 0.12f, 5.0f});
            canvas.stroke(shadow, true);
        }
        drawLocks(canvas, fringe, s.fringe == Fringe::Wispy ? 6 : strandsPerLock, 0.5, true, 0.6);
    }

    QImage image = canvas.toImage();
    // The corner pixel decides the transparent colour: it must be white whatever the hair does.
    image.setPixel(5, 5, qRgb(255, 255, 255));
    return image;
}

QImage render(const Style& style, uint32_t seed)
{
    Builder builder(style, seed);
    return builder.build();
}

} // namespace Hair
