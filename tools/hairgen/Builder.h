#pragma once

// The one object that draws a hairstyle: the style, its random stream and the hairline it works
// out once. Its work is spread over the files named after each part: Hairline.cpp (the head
// geometry and where the hair meets the face), Shading.cpp (the light), Locks.cpp (locks of hair
// and the strands drawn along them), Shapes.cpp (buns, plaits, spikes, coils, ringlets) and
// HairRender.cpp (the order in which a picture is put together).
#include "Canvas.h"
#include "HairStyle.h"

#include <QPointF>

#include <array>

namespace Hair {

// One lock: a path and what its strands share.
struct Lock
{
    std::vector<QPointF> path;
    std::vector<float> layer; // layer lambda along the path (for the crown highlight)
    double grey = 90;
    double shine = 1;
    double spread = 2;          // how far its strands stray from the path, pixels
    bool rooted = true;         // the path starts at the scalp: strands are dark there
    bool single = false;        // already one strand (bundles, buns, spikes): no body, no copies
    bool bodyOnly = false;      // only the dark body stroke under a bundle
    std::vector<QPointF> spine; // curly styles: the path before it was curled
    double fadeIn = 0;          // pixels over which it comes out from under the hair above
    double contrast = 1;        // how much its strands differ in tone
};

class Builder
{
public:
    Builder(const Style& style, uint32_t seed);

    QImage build();

private:
    static constexpr int kHairlineSteps = 720;

    double hairline(double u) const
    {
        double turns = u / (2 * kPi);
        turns -= std::floor(turns);
        const double position = turns * kHairlineSteps;
        const int i = int(position) % kHairlineSteps;
        const double f = position - std::floor(position);
        return m_hairline[size_t(i)] * (1 - f) + m_hairline[size_t((i + 1) % kHairlineSteps)] * f;
    }

    // Geometry of the head and of this style's volume.
    double volumeAt(double u) const
    {
        const double c = std::cos(u);
        const double sn = std::sin(u);
        double v = s.volumeTop * c * c + s.volumeSide * sn * sn;
        v += s.lift * std::exp(-(u / 0.5) * (u / 0.5));
        // Short hair with the sides kept closer than the top stands out most at the corners of
        // the crown, which squares the outline off instead of leaving it a smooth dome.
        if (s.length < kEarLobeY && s.volumeTop > s.volumeSide) {
            const double d = (std::abs(u) - 0.8) / 0.3;
            v += 0.45 * (s.volumeTop - s.volumeSide) * std::exp(-d * d);
        }
        return v;
    }
    QPointF shellPoint(double u, double layer) const
    {
        const double rf = hairline(u);
        // However close a style is cut, its outside lies beyond the head outline, so even the soft
        // edge of the hair covers it: the outline stands 4 pixels off the skull on the crown and
        // 2 at the sides.
        const double c = std::cos(u);
        const double least = 4.0 + 2.0 * c * c;
        const double rs =
            std::max(rf + 2.0, OvalHead::skullRadius(u, std::max(least, volumeAt(u))));
        return OvalHead::polarPoint(u, rf + layer * (rs - rf));
    }

    double lockGrey() { return s.shade * rng.range(0.74, 1.26); }

    // Light. One lamp above and to the left of the camera lights the hair as a rounded mass:
    // the crown and the head's curve as an ellipsoid, the hanging hair as a sheet that widens a
    // little downwards. Each strand reflects it as a thin cylinder does: brightest where the
    // strand runs square to the half-way direction between lamp and eye, so a highlight follows
    // the run of the strands instead of lying on them as a patch.
    struct Shading
    {
        double diffuse;   // 0 (turned away) .. 1 (facing the lamp)
        double specular;  // 0 .. 1
        double secondary; // the second, softer band nearer the tips, 0 .. 1
    };

    // What every strand of a lock shares at each point of its path: the direction, the
    // distance from the root and the light. Strands stray only a few pixels from their lock,
    // over which the light of the rounded mass hardly changes, so it is worked out once a lock.
    struct Frame
    {
        float dx, dy;    // unit direction along the lock
        float travelled; // distance from the start of the path
        float darkening; // root, depth and lamp, as a factor on the strand's grey
        float highlight; // grey added per unit of strand shine
        float secondary; // ... by the second band
    };

    // Distance from the face centre to this style's hairline along the angle u.
    double hairlineAt(double angle) const;
    // The face opening of this style: white in the finished picture.
    QPainterPath opening() const;
    QImage openingMask() const;
    void hairlineHairs(Canvas& canvas, int count);
    Shading shadeAt(QPointF p, QPointF dir) const;
    std::vector<Frame> framesOf(const Lock& lock) const;
    // Curls: loops along the whole lock, growing from the root.
    void curl(Lock& lock);

    void crownLocks(std::vector<Lock>& out, int count);
    void combedBackLocks(std::vector<Lock>& out, int count, double endU, double endLayer);
    void hang(Lock& lock, int side, double layer, double endY, double phase);
    void backLocks(std::vector<Lock>& out, int count, double length);
    void fringeLocks(std::vector<Lock>& out, int count);
    void bun(Canvas& canvas, QPointF centre, double rx, double ry, int count, bool messy);
    void plait(Canvas& canvas, const std::vector<QPointF>& spine, double widthTop,
               double widthMiddle, double widthTip, int strandsPerLobe, bool tail);
    void tail(Canvas& canvas, const std::vector<QPointF>& spine, double widthTop,
              double widthMiddle, double widthTip, int count);
    void contactShadow(Canvas& canvas, const std::vector<QPointF>& outline, double width);
    void stubble(std::vector<Strand>& out, double fromAngle, int count);
    void spikes(std::vector<Lock>& out, double fromU, double toU, int spikeCount, double height,
                bool crest);
    void coils(std::vector<Strand>& out, std::vector<Lock>& bodies, int count);
    void flyaways(std::vector<Strand>& out, int count);
    void tufts(std::vector<Lock>& out, int count);
    void ringlets(Canvas& canvas, const std::vector<Lock>& locks, int count, double dim);

    // Turns locks into strands (and body strokes) on the canvas.
    void drawLocks(Canvas& canvas, const std::vector<Lock>& locks, int strandsPerLock, double alpha,
                   bool body, double bodyDarkness = 0.55);
    Strand strandAlong(const Lock& lock, const std::vector<Frame>& frames, size_t from, size_t to,
                       double offset, double alpha, double width, bool clumpTips);

    const Style& s;
    Random rng;
    std::array<double, kHairlineSteps> m_hairline{};
    struct Wave
    {
        double phase;
        double amp;
    };
    std::array<Wave, 3> m_lineWaves{};
    double m_templeDepth = 6;
    std::array<float, 512> m_fray{};
};

} // namespace Hair
