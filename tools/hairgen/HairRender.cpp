#include "HairRender.h"

#include "Builder.h"

#include <QPolygonF>

#include <functional>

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
    const bool tailBehind = s.extra == Extra::Ponytail || s.extra == Extra::BackBraid;
    // Hair that reaches the shoulders also shows behind the neck, even where the style leaves
    // the back to itself; a thinner layer does, most of it is hidden by the head.
    const bool hanging = s.extra == Extra::None || s.extra == Extra::Locs;
    const bool shoulders = s.backLength <= 0 && hanging && s.length > OvalHead::kShoulderY - 12;
    const double backLength = shoulders ? s.length - 6 : s.backLength;
    if (backLength > 0 || tailBehind) {
        if (backLength > 0) {
            std::vector<Lock> back;
            backLocks(back, int((shoulders ? 150 : 260) * density), backLength);
            drawLocks(canvas, back, strandsPerLock / 2 + 2, 0.5, true, 0.45);
            ringlets(canvas, back, int(24 * density), 0.8);
        }
        if (tailBehind) {
            // Tied high at the back: the tail rises over the crown and falls behind the head,
            // swinging out past one side of it.
            const double x = OvalHead::kCentreX;
            const double y = OvalHead::kSkullTopY;
            const int side = s.side;
            const std::vector<QPointF> spine = {QPointF(x + side * 4, y + 6),
                                                QPointF(x + side * 16, y - 9),
                                                QPointF(x + side * 44, y - 2),
                                                QPointF(x + side * 66, y + 40),
                                                QPointF(x + side * 72, y + 110),
                                                QPointF(x + side * 70, y + 170),
                                                QPointF(x + side * 66, tailEnd(s.length))};
            if (s.extra == Extra::BackBraid)
                plait(canvas, spine, 16, 22, 12, 30, true);
            else
                tail(canvas, spine, 16, 30, 20, int(2600 * density));
        }
        canvas.clear(maskOf(body));
    }

    // 2. On and around the head. First the shadowed depth of the hair, all over the scalp from
    // the hairline up: whatever the locks on top leave between them is hair in shadow, never a
    // bare patch.
    // Both halves start half a step off the middle, so the middle is not covered twice.
    for (double u = 0.006; u <= kPi / 2 + 0.15; u += 0.012) {
        for (int side : {-1, 1}) {
            for (double layer = 0.0; layer <= 1.0; layer += 0.05) {
                const QPointF p = shellPoint(side * u, layer);
                // Less dark towards the outside, which would otherwise ring the hair.
                const float grey = float(s.shade * rng.range(0.45, 0.6) *
                                         (1 + 0.45 * smoothstep(0.6, 1.0, layer)));
                canvas.stroke({{float(p.x()), float(p.y()), grey, 0.9f, 3.0f},
                               {float(p.x()) + 0.5f, float(p.y()), grey, 0.9f, 3.0f}});
            }
        }
    }
    std::vector<Lock> locks;
    std::vector<Strand> loose;
    // Gathered shapes drawn under the locks of the head (a bun behind the crown) and over them.
    std::vector<std::function<void()>> under;
    std::vector<std::function<void()>> over;
    // ... and those that hang below the ears, drawn after a crop is cut round them.
    std::vector<std::function<void()>> low;
    const bool shavedSides = s.extra == Extra::Mohawk || s.extra == Extra::Undercut;
    const double top = OvalHead::kSkullTopY;
    const double cx = OvalHead::kCentreX;
    auto bunAt = [&](double x, double y, double size, int count, bool behind) {
        (behind ? under : over).push_back([this, &canvas, x, y, size, count] {
            bun(canvas, QPointF(x, y), size, size * 0.84, count, s.messy);
        });
    };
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
        stubble(loose, std::max(0.0, s.cutU - 0.15), int(2600 * density));
        std::vector<Lock> all;
        if (s.parted)
            crownLocks(all, int(420 * density));
        else
            combedBackLocks(all, int(420 * density), 0.0, 1.0);
        // Keep the top only: the part of each lock above the clipped line, which is not quite
        // level.
        for (Lock& lock : all) {
            size_t keep = 0;
            const double cut = s.cutU + rng.symmetric(0.04);
            while (keep < lock.path.size()) {
                const QPointF d = lock.path[keep] - OvalHead::kFaceCentre;
                const double u = std::atan2(d.x(), -d.y());
                if (std::abs(u) > cut)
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
    case Extra::TopBun: {
        combedBackLocks(locks, int(380 * density), 0.0, 1.0);
        const double size = s.bunSize > 0 ? s.bunSize : 17;
        bunAt(s.bunX > 0 ? s.bunX : cx, s.bunY > 0 ? s.bunY : top - 8, size,
              int(1100 * density * size * size / 289), s.bunBehind);
        break;
    }
    case Extra::TwoBuns: {
        crownLocks(locks, int(300 * density));
        const double size = s.bunSize > 0 ? s.bunSize : 15;
        for (int side : {-1, 1})
            bunAt(cx + side * (s.bunX > 0 ? s.bunX : 40), s.bunY > 0 ? s.bunY : top + 8, size,
                  int(800 * density * size * size / 225), false);
        break;
    }
    case Extra::SideBun: {
        combedBackLocks(locks, int(380 * density), s.side * 1.6, 1.0);
        const double size = s.bunSize > 0 ? s.bunSize : 16;
        low.push_back([this, &canvas, size, cx, density] {
            // Swept back past the ear into a bun behind the jaw, which hides part of it.
            const int side = s.side;
            tail(canvas,
                 {shellPoint(side * 1.2, 0.7), QPointF(cx + side * 63, OvalHead::kEyeY + 6),
                  QPointF(cx + side * 61, OvalHead::kEyeY + 24),
                  QPointF(cx + side * 57, OvalHead::kEyeY + 36)},
                 18, 20, 16, int(1200 * density));
            bun(canvas, QPointF(cx + side * 57, OvalHead::kEyeY + 42), size, size * 0.84,
                int(1000 * density), s.messy);
        });
        break;
    }
    case Extra::Rolls:
        crownLocks(locks, int(430 * density));
        for (int side : {-1, 1})
            over.push_back([this, &canvas, side, cx, top, density] {
                bun(canvas, QPointF(cx + side * 30, top + 10), 22, 15, int(1000 * density), false);
            });
        break;
    case Extra::Ponytail:
    case Extra::BackBraid:
        // Combed back to the tie; the tail was drawn behind the head.
        combedBackLocks(locks, int(400 * density), 0.0, 1.0);
        break;
    case Extra::Braid:
        combedBackLocks(locks, int(380 * density), s.side * 1.4, 1.0);
        over.push_back([this, &canvas, cx] {
            // Brought forward over the shoulder, clear of the cheek and jaw.
            const double x = cx + s.side * 68;
            const double y = OvalHead::kEyeY;
            plait(canvas,
                  {QPointF(x - s.side * 6, y + 20), QPointF(x + s.side * 4, y + 40),
                   QPointF(x + s.side * 6, y + 82), QPointF(x - s.side * 2, y + 127),
                   QPointF(x - s.side * 8, tailEnd(s.length))},
                  16, 30, 12, 34, true);
        });
        break;
    case Extra::TwoBraids:
    case Extra::Pigtails:
        crownLocks(locks, int(360 * density));
        over.push_back([this, &canvas, cx, density] {
            const double y = OvalHead::kEyeY;
            for (int side : {-1, 1}) {
                const double x = cx + side * 66;
                if (s.extra == Extra::TwoBraids)
                    plait(canvas,
                          {QPointF(x, y + 18), QPointF(x + side * 2, y + 52),
                           QPointF(x - side * 4, y + 97),
                           QPointF(x - side * 10, tailEnd(s.length))},
                          12, 24, 10, 28, true);
                else
                    tail(canvas,
                         {QPointF(x, y + 14), QPointF(x + side * 12, y + 42),
                          QPointF(x + side * 16, y + 82),
                          QPointF(x + side * 14, tailEnd(s.length))},
                         12, 26, 8, int(1800 * density));
            }
        });
        break;
    case Extra::CrownBraid:
        combedBackLocks(locks, int(400 * density), 0.0, 1.0);
        over.push_back([this, &canvas] {
            std::vector<QPointF> arc;
            for (double u = -1.5; u <= 1.51; u += 0.25)
                arc.push_back(shellPoint(u, 0.9 + 0.08 * std::cos(u)));
            plait(canvas, arc, 13, 15, 12, 26, false);
        });
        break;
    case Extra::TopBraid:
        combedBackLocks(locks, int(400 * density), 0.0, 1.0);
        over.push_back([this, &canvas] {
            plait(canvas,
                  {shellPoint(0.0, 0.05), shellPoint(0.0, 0.4), shellPoint(0.0, 0.75),
                   shellPoint(0.0, 0.97)},
                  12, 17, 15, 26, false);
        });
        break;
    case Extra::TwoTopBraids:
        combedBackLocks(locks, int(400 * density), 0.0, 1.0);
        over.push_back([this, &canvas] {
            // From the front hairline back over the head either side of the parting.
            for (int side : {-1, 1})
                plait(canvas,
                      {shellPoint(side * 0.3, 0.05), shellPoint(side * 0.29, 0.4),
                       shellPoint(side * 0.27, 0.75), shellPoint(side * 0.25, 0.97)},
                      12, 15, 12, 24, false);
        });
        break;
    case Extra::Spikes:
        crownLocks(locks, int(380 * density));
        spikes(locks, -1.0, 1.0, 16, 10, false);
        break;
    case Extra::None:
    case Extra::Locs:
        if (s.parted)
            crownLocks(locks, int(430 * density));
        else
            combedBackLocks(locks, int(430 * density), 0.0, 1.0);
        break;
    }
    // Plaits that end in a bun.
    const bool plaitedUp = s.extra == Extra::CrownBraid || s.extra == Extra::TopBraid ||
                           s.extra == Extra::TwoTopBraids;
    if (plaitedUp && s.bunSize > 0)
        bunAt(cx, s.bunY > 0 ? s.bunY : top - 4, s.bunSize,
              int(1100 * density * s.bunSize * s.bunSize / 289), s.bunBehind);

    // A short cut that is not slicked down shows its texture at the outline.
    if (s.length < kEarLobeY && s.shine < 1.25 && s.curlAmp <= 0 &&
        (s.extra == Extra::None || s.extra == Extra::Undercut))
        tufts(locks, int(18 * density));

    const bool gathered = s.extra == Extra::Ponytail || s.extra == Extra::Braid ||
                          s.extra == Extra::BackBraid || s.extra == Extra::SideBun;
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

    // Face-framing pieces left down from an updo: a few thin locks from the temples. They hang
    // past the ears, so they are drawn after a crop is cut round them.
    std::vector<Lock> tendrils;
    for (int i = 0; i < s.tendrils; ++i) {
        const int side = i % 2 == 0 ? -1 : 1;
        const double u0 = side * rng.range(0.75, 1.05);
        const double endY = rng.range(OvalHead::kMouthY - 10, OvalHead::kChinY + 5);
        const double phase = rng.range(0, 2 * kPi);
        for (int j = 0; j < 14; ++j) {
            Lock lock;
            lock.grey = lockGrey();
            lock.shine = rng.range(0.4, 0.9);
            lock.spread = 1.1;
            const double layer = rng.range(0.1, 0.4);
            const double u = u0 + rng.symmetric(0.03);
            for (double v = 0; v <= 0.3; v += 0.02)
                lock.path.push_back(shellPoint(u + side * v, layer)),
                    lock.layer.push_back(float(layer));
            hang(lock, side, layer, endY + rng.symmetric(4), phase + rng.symmetric(0.3));
            // A loose spiral, as a piece left out of an updo falls.
            for (size_t k = 0; k < lock.path.size(); ++k)
                lock.path[k] +=
                    QPointF(2.2 * std::sin(lock.path[k].y() / 9.0 + phase), 0) *
                    smoothstep(OvalHead::kEyeY - 10, OvalHead::kEyeY + 20, lock.path[k].y());
            tendrils.push_back(std::move(lock));
        }
    }

    for (const auto& draw : under)
        draw();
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
    for (const auto& draw : over)
        draw();
    // Every head of hair but a slicked one has a few stray hairs off its outline.
    const double frizz = s.frizz > 0 ? s.frizz : (s.shine < 1.25 ? 0.12 : 0.0);
    if (frizz > 0) {
        std::vector<Strand> stray;
        flyaways(stray, int(160 * frizz * density));
        for (const Strand& strand : stray)
            canvas.stroke(strand);
    }
    const bool crop = s.extra != Extra::Afro && s.extra != Extra::Spikes && s.backLength <= 0 &&
                      (s.length < kEarLobeY || s.extra == Extra::Buzz || shavedSides);
    if (crop) {
        // The hair cut round the ears, leaving a sideburn in front of each that tapers off
        // instead of ending in a block.
        QPainterPath ears;
        const double sideburnEnd = s.sideburn > 0 ? s.sideburn : OvalHead::kEyeY + 13;
        for (int side : {-1, 1}) {
            const QPointF ear(OvalHead::kCentreX + side * 66, OvalHead::kEyeY + 13);
            QPainterPath cut;
            cut.addEllipse(ear, 9, 17);
            // Nothing of a crop hangs below the ears: behind the ear the hair ends over its
            // top, in front of it the sideburn's lower end is cut on a slant towards the face.
            QPolygonF below;
            const double face = OvalHead::kCentreX + side * 50;
            const double edge = side < 0 ? 0 : OvalHead::kWidth;
            below << QPointF(ear.x() - side * 9, ear.y() - 6)
                  << QPointF(ear.x() - side * 11, sideburnEnd) << QPointF(face, sideburnEnd + 8)
                  << QPointF(face, OvalHead::kHeight) << QPointF(edge, OvalHead::kHeight)
                  << QPointF(edge, ear.y() - 14) << QPointF(ear.x() + side * 6, ear.y() - 16);
            QPainterPath belowPath;
            belowPath.addPolygon(below);
            belowPath.closeSubpath();
            ears = ears.united(cut.united(belowPath));
        }
        canvas.clear(softMaskOf(ears, 2.5));
    }
    for (const auto& draw : low)
        draw();
    drawLocks(canvas, tendrils, strandsPerLock, 0.5, true, 0.55);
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
