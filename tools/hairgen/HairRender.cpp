#include "HairRender.h"

#include "OvalHead.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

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

namespace Hair {

namespace {

constexpr double kPi = std::numbers::pi;

// The brightest grey a highlight may reach: well under the 180 above which the main window
// turns a channel white, with room for JPEG ringing.
constexpr double kBrightest = 158.0;

// Rows of the Oval head the lengths of a style are measured against: hair ending above the ear
// lobes is a short crop, above the cheeks a short cut.
constexpr double kEarLobeY = OvalHead::kEyeY + 32;
constexpr double kCheekY = OvalHead::kEyeY + 42;

// Where a ponytail, plait or bunch ends: its tip, tie and all, stays inside the picture.
double tailEnd(double length)
{
    return std::min(length, OvalHead::kHeight - 6.0);
}

// A small, fully specified generator, so every build draws the same pictures everywhere.
class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull)
    {
    }
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    double symmetric(double a) { return range(-a, a); }
    // Sum of three uniforms: a cheap bell curve in -a..a.
    double bell(double a) { return (uniform() + uniform() + uniform() - 1.5) / 1.5 * a; }
    bool chance(double p) { return uniform() < p; }

private:
    uint64_t m_state;
};

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Vertex
{
    float x;
    float y;
    float grey;  // colour of the strand here
    float alpha; // opacity here
    float width; // thickness here
};

using Strand = std::vector<Vertex>;

// Floating-point picture on white, with the "over" operator for thin strokes. Besides the grey it
// keeps how much of each pixel the hair covers, so the finished picture can be matted: a pixel is
// either hair in the colour of the hair alone, or white. Grey blended half-way towards white would
// survive the main window's threshold as pale specks, which a tint turns into light streaks.
class Canvas
{
public:
    Canvas(int width, int height)
        : m_width(width), m_height(height), m_pixels(size_t(width) * height, Pixel{255.0f, 0.0f})
    {
    }

    // One dab of colour: bilinear for fine strands, a soft disc for thick ones. A shadow dab
    // darkens the hair already there and adds none.
    void dab(float x, float y, float grey, float alpha, float radius, bool shadow = false)
    {
        if (radius <= 0.5f) {
            const float sx = x - 0.5f;
            const float sy = y - 0.5f;
            const int x0 = floorToInt(sx);
            const int y0 = floorToInt(sy);
            const float fx = sx - float(x0);
            const float fy = sy - float(y0);
            const float a0 = alpha * (1 - fy);
            const float a1 = alpha * fy;
            if (!shadow && x0 >= 0 && y0 >= 0 && x0 + 1 < m_width && y0 + 1 < m_height) {
                // The usual case, inside the picture: no checks per pixel.
                Pixel* p = &m_pixels[size_t(y0) * size_t(m_width) + size_t(x0)];
                over(p[0], grey, a0 * (1 - fx));
                over(p[1], grey, a0 * fx);
                over(p[m_width], grey, a1 * (1 - fx));
                over(p[m_width + 1], grey, a1 * fx);
                return;
            }
            blend(x0, y0, grey, a0 * (1 - fx), shadow);
            blend(x0 + 1, y0, grey, a0 * fx, shadow);
            blend(x0, y0 + 1, grey, a1 * (1 - fx), shadow);
            blend(x0 + 1, y0 + 1, grey, a1 * fx, shadow);
            return;
        }
        const int left = std::max(0, int(std::floor(x - radius - 1)));
        const int right = std::min(m_width - 1, int(std::ceil(x + radius + 1)));
        const int top = std::max(0, int(std::floor(y - radius - 1)));
        const int bottom = std::min(m_height - 1, int(std::ceil(y + radius + 1)));
        // Full cover inside radius - 0.5, none beyond radius + 0.5: only the rim needs a root.
        const float inner = std::max(0.0f, radius - 0.5f);
        const float inner2 = inner * inner;
        const float outer2 = (radius + 0.5f) * (radius + 0.5f);
        for (int py = top; py <= bottom; ++py) {
            const float dy = float(py) + 0.5f - y;
            for (int px = left; px <= right; ++px) {
                const float dx = float(px) + 0.5f - x;
                const float d2 = dx * dx + dy * dy;
                if (d2 >= outer2)
                    continue;
                const float cover = d2 <= inner2 ? 1.0f : radius + 0.5f - std::sqrt(d2);
                blend(px, py, grey, alpha * std::min(cover, 1.0f), shadow);
            }
        }
    }

    // A strand as a run of dabs. Fine strands are bilinear dabs one pixel apart, each carrying
    // ink in proportion to the strand's width; thick strokes are soft discs, four per width. The
    // opacity of one dab is chosen so that the overlapping dabs of a stroke add up to the
    // strand's opacity (2 x width dabs cover a pixel of a thick stroke).
    void stroke(const Strand& strand, bool shadow = false)
    {
        for (size_t i = 0; i + 1 < strand.size(); ++i) {
            const Vertex& a = strand[i];
            const Vertex& b = strand[i + 1];
            const float dx = b.x - a.x;
            const float dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            const float width = (a.width + b.width) * 0.5f;
            const float alpha = std::min(0.95f, (a.alpha + b.alpha) * 0.5f);
            const bool fine = width <= 1.6f;
            if (fine) {
                const float strength = std::min(0.95f, alpha * width);
                const int steps = std::max(1, int(std::ceil(length)));
                const float step = 1.0f / float(steps);
                // Ink per unit of length, whatever the spacing the path left between dabs.
                const float dabAlpha = std::min(0.95f, strength * length * step);
                for (int k = 0; k < steps; ++k) {
                    const float t = float(k) * step;
                    dab(a.x + dx * t, a.y + dy * t, a.grey + (b.grey - a.grey) * t, dabAlpha,
                        0.5f, shadow);
                }
                continue;
            }
            const float radius = width * 0.5f;
            const float spacing = std::max(0.5f, width * 0.25f);
            const float hits = width / spacing;
            const int steps = std::max(1, int(std::ceil(length / spacing)));
            // 1 - (1 - alpha)^(1 / hits), to second order.
            const float dabAlpha = alpha / hits * (1.0f + alpha * (hits - 1) / (2 * hits));
            for (int k = 0; k < steps; ++k) {
                const float t = float(k) / float(steps);
                dab(a.x + dx * t, a.y + dy * t, a.grey + (b.grey - a.grey) * t, dabAlpha, radius,
                    shadow);
            }
        }
    }

    // Turns the picture white where the mask covers it (mask 255 = fully white).
    void clear(const QImage& mask)
    {
        for (int y = 0; y < m_height; ++y) {
            const uchar* line = mask.constScanLine(y);
            for (int x = 0; x < m_width; ++x) {
                const float m = line[x] / 255.0f;
                Pixel& p = m_pixels[size_t(y) * m_width + x];
                p.grey += (255.0f - p.grey) * m;
                p.cover *= 1.0f - m;
            }
        }
    }

    // Grey to a slightly warm neutral: brown-black hair takes every tint better than a cold
    // grey. A pixel the hair covers less than a third is white; any other pixel takes the
    // colour of the hair in it, a touch lighter where the hair thins out at an outline.
    QImage toImage() const
    {
        QImage image(m_width, m_height, QImage::Format_RGB32);
        for (int y = 0; y < m_height; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < m_width; ++x) {
                const Pixel& p = m_pixels[size_t(y) * m_width + x];
                const float c = p.cover;
                if (c < kCovered) {
                    line[x] = qRgb(255, 255, 255);
                    continue;
                }
                const float hair = (p.grey - 255.0f * (1.0f - c)) / c;
                const float g = std::clamp(hair + 22.0f * (1.0f - c), 8.0f, kLightest);
                const float v = g / 255.0f;
                const float warm = 4.0f * v * (1.0f - v);
                line[x] = qRgb(std::clamp(int(std::lround(g + 4 * warm)), 0, 255),
                               std::clamp(int(std::lround(g)), 0, 255),
                               std::clamp(int(std::lround(g - 8 * warm)), 0, 255));
            }
        }
        return image;
    }

private:
    static constexpr float kCovered = 0.33f;

    // std::floor is a library call on the baseline instruction set; this runs for every dab.
    static int floorToInt(float v)
    {
        const int i = int(v);
        return v < float(i) ? i - 1 : i;
    }
    static constexpr float kLightest = 164.0f;

    // Grey and cover side by side: a dab touches both of every pixel it reaches.
    struct Pixel
    {
        float grey;
        float cover;
    };

    static void over(Pixel& p, float grey, float alpha)
    {
        p.grey += (grey - p.grey) * alpha;
        p.cover += (1.0f - p.cover) * alpha;
    }

    void blend(int x, int y, float grey, float alpha, bool shadow)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || alpha <= 0)
            return;
        Pixel& p = m_pixels[size_t(y) * m_width + x];
        if (shadow) {
            // Darken the hair here towards `grey` times its own colour, covering nothing new.
            const float hair = p.grey - 255.0f * (1.0f - p.cover);
            p.grey -= hair * (1.0f - grey / 255.0f) * alpha;
            return;
        }
        over(p, grey, alpha);
    }

    int m_width;
    int m_height;
    std::vector<Pixel> m_pixels;
};

QImage maskOf(const QPainterPath& path)
{
    QImage mask(OvalHead::kWidth, OvalHead::kHeight, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    return mask;
}

// One lock: a path and what its strands share.
struct Lock
{
    std::vector<QPointF> path;
    std::vector<float> layer; // layer lambda along the path (for the crown highlight)
    double grey = 90;
    double shine = 1;
    double spread = 2;     // how far its strands stray from the path, pixels
    bool rooted = true;    // the path starts at the scalp: strands are dark there
    bool single = false;   // already one strand (bundles, buns, spikes): no body, no copies
    bool bodyOnly = false; // only the dark body stroke under a bundle
    std::vector<QPointF> spine; // curly styles: the path before it was curled
};

class Builder
{
public:
    Builder(const Style& style, uint32_t seed) : s(style), rng(seed)
    {
        for (int i = 0; i < kHairlineSteps; ++i)
            m_hairline[size_t(i)] = hairlineAt(2 * kPi * i / kHairlineSteps);
    }

    QImage build();

private:
    static constexpr int kHairlineSteps = 720;

    // Distance from the face centre to this style's hairline along the angle u. Round the top of
    // the face it follows the style's kind of hairline; at the temples the hair comes in over
    // the sides of the forehead, as real hair does, and from the ears down the opening is the
    // face outline itself.
    double hairlineAt(double angle) const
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
                r = std::min(r,
                             (OvalHead::kFaceCentre.y() - OvalHead::kHairlineY - 3) / std::cos(u));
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
    double hairline(double u) const
    {
        double turns = u / (2 * kPi);
        turns -= std::floor(turns);
        const double position = turns * kHairlineSteps;
        const int i = int(position) % kHairlineSteps;
        const double f = position - std::floor(position);
        return m_hairline[size_t(i)] * (1 - f) + m_hairline[size_t((i + 1) % kHairlineSteps)] * f;
    }
    // The face opening of this style: white in the finished picture.
    QPainterPath opening() const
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

    // Geometry of the head and of this style's volume.
    double volumeAt(double u) const
    {
        const double c = std::cos(u);
        const double sn = std::sin(u);
        double v = s.volumeTop * c * c + s.volumeSide * sn * sn;
        v += s.lift * std::exp(-(u / 0.5) * (u / 0.5));
        return v;
    }
    QPointF shellPoint(double u, double layer) const
    {
        const double rf = hairline(u);
        // However close a style is cut, its outside lies on the head outline or beyond it.
        const double rs = std::max(rf + 2.0, OvalHead::skullRadius(u, std::max(4.5, volumeAt(u))));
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
        double diffuse;  // 0 (turned away) .. 1 (facing the lamp)
        double specular; // 0 .. 1
    };
    Shading shadeAt(QPointF p, QPointF dir) const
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
        const double diffuse =
            std::clamp(((nx * lx + ny * ly + nz * lz) / nl + 0.3) / 1.3, 0.0, 1.0);
        // The strand's direction in space: along the picture, tilted to lie on the surface.
        double tx = dir.x(), ty = dir.y();
        double tz = -(nx * tx + ny * ty) / nz;
        const double tl = std::sqrt(tx * tx + ty * ty + tz * tz);
        const double th = (tx * hx + ty * hy + tz * hz) / std::max(1e-6, tl);
        const double sine = std::sqrt(std::max(0.0, 1 - th * th));
        // sine^48 and sine^10 by squaring: this runs for every point of every strand.
        const double s2 = sine * sine, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
        const double specular = 0.75 * s16 * s16 * s16 + 0.25 * s8 * s2;
        return {diffuse, specular * (0.35 + 0.65 * diffuse)};
    }

    // What every strand of a lock shares at each point of its path: the direction, the
    // distance from the root and the light. Strands stray only a few pixels from their lock,
    // over which the light of the rounded mass hardly changes, so it is worked out once a lock.
    struct Frame
    {
        float dx, dy;     // unit direction along the lock
        float travelled;  // distance from the start of the path
        float darkening;  // root, depth and lamp, as a factor on the strand's grey
        float highlight;  // grey added per unit of strand shine
    };
    std::vector<Frame> framesOf(const Lock& lock) const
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
            frames[i] = {float(dir.x()), float(dir.y()), float(travelled), float(g),
                         float(120 * s.shine * light.specular * (0.4 + 0.6 * layer))};
        }
        return frames;
    }

    // Curls: loops along the whole lock, growing from the root. Each lock is one ringlet: the
    // front of every loop is lighter and the back darker, which is what makes a curl read as
    // round.
    void curl(Lock& lock)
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
            const double grow = smoothstep(0, 14, travelled);
            const double angle = 2 * kPi * travelled / period + phase;
            out.push_back(lock.path[i] + QPointF(amp * grow * std::sin(angle),
                                                 0.6 * amp * grow * std::cos(angle)));
            if (i < lock.layer.size())
                lock.layer[i] = float(std::clamp(lock.layer[i] * (1 - 0.6 * grow) +
                                                     0.6 * grow * (0.5 + 0.5 * std::cos(angle)),
                                                 0.0, 1.0));
        }
        lock.path = std::move(out);
        lock.spread = std::max(lock.spread, amp * 0.45);
    }

    void crownLocks(std::vector<Lock>& out, int count);
    void combedBackLocks(std::vector<Lock>& out, int count, double endU, double endLayer);
    void hang(Lock& lock, int side, double layer, double endY, double phase);
    void backLocks(std::vector<Lock>& out, int count);
    void fringeLocks(std::vector<Lock>& out, int count);
    void bundle(std::vector<Lock>& out, const std::vector<QPointF>& spine, double widthTop,
                double widthMiddle, double widthTip, int count, bool plaited);
    void bun(std::vector<Lock>& out, QPointF centre, double rx, double ry, int count);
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
    Strand strandAlong(const Lock& lock, const std::vector<Frame>& frames, size_t from,
                       size_t to, double offset, double alpha, double width, bool clumpTips);

    const Style& s;
    Random rng;
    std::array<double, kHairlineSteps> m_hairline{};
};

// A strand that follows a lock from path index `from` to `to`, offset sideways by `offset`
// pixels, drawing in towards the lock at its tip.
Strand Builder::strandAlong(const Lock& lock, const std::vector<Frame>& frames, size_t from,
                            size_t to, double offset, double alpha, double width, bool clumpTips)
{
    Strand strand;
    if (to <= from + 1 || to > lock.path.size())
        return strand;
    const float strandGrey = float(lock.grey * rng.range(0.72, 1.28));
    const double shineDraw = rng.uniform();
    const float strandShine = float(lock.shine * (0.15 + 0.85 * shineDraw * shineDraw));
    const double drift = rng.symmetric(0.35);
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
        g += strandShine * f.highlight;
        strand[k] = {float(lock.path[i].x() - f.dy * o), float(lock.path[i].y() + f.dx * o),
                     std::clamp(g, 12.0f, float(kBrightest)), float(alpha * (1.0 - 0.75 * tip)),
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
                core.push_back({float(lock.path[i].x()), float(lock.path[i].y()),
                                float(lock.grey * bodyDarkness),
                                float(0.85 * (1 - smoothstep(0.7, 1.0, t))),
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

void Builder::backLocks(std::vector<Lock>& out, int count)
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
        const double endY = s.backLength + rng.symmetric(5) - s.layers * rng.uniform() * 20;
        hang(lock, side, 0.15 + 0.35 * std::abs(f), endY, rng.range(0, 2 * kPi) * 0.25);
        curl(lock);
        out.push_back(std::move(lock));
    }
}

void Builder::fringeLocks(std::vector<Lock>& out, int count)
{
    const double cx = OvalHead::kCentreX;
    for (int i = 0; i < count; ++i) {
        double u = rng.symmetric(s.fringeWidth);
        if (s.fringe == Fringe::Curtain && std::abs(u) < 0.05)
            u = u < 0 ? -0.05 : 0.05;
        const QPointF root = shellPoint(u, rng.range(0.15, 0.6));
        QPointF end;
        QPointF c1;
        QPointF c2;
        const double drop = s.fringeLength - root.y();
        switch (s.fringe) {
        case Fringe::Straight:
        case Fringe::Wispy:
        case Fringe::Short:
        case Fringe::None: {
            double endY = s.fringeLength + rng.symmetric(2.5) + 5 * std::pow(u / s.fringeWidth, 2);
            if (s.fringe == Fringe::Wispy)
                endY += rng.range(-6, 4);
            if (s.fringe == Fringe::Short)
                endY = root.y() + (s.fringeLength - root.y()) * rng.range(0.55, 1.0);
            end = QPointF(root.x() + (root.x() - cx) * 0.05 + rng.symmetric(1.5) + s.sweep * 0.3,
                          endY);
            c1 = root + QPointF(s.sweep * 0.1, (endY - root.y()) * 0.45);
            c2 = end - QPointF(s.sweep * 0.15, (endY - root.y()) * 0.3);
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
        lock.spread = s.fringe == Fringe::Wispy ? rng.range(0.6, 1.4) : rng.range(1.2, 2.4);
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

// A gathered bunch of hair along a spine: ponytail, pigtail or (plaited) braid.
void Builder::bundle(std::vector<Lock>& out, const std::vector<QPointF>& spine, double widthTop,
                     double widthMiddle, double widthTip, int count, bool plaited)
{
    // Resample the spine (a Catmull-Rom curve through its points) at one-pixel steps.
    std::vector<QPointF> line;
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
            line.push_back(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                  (-p0 + 3 * p1 - 3 * p2 + p3) * t3));
        }
    }
    line.push_back(spine.back());
    const size_t n = line.size();
    auto widthAt = [&](double t) {
        return t < 0.35 ? widthTop + (widthMiddle - widthTop) * smoothstep(0, 0.35, t)
                        : widthMiddle + (widthTip - widthMiddle) * smoothstep(0.35, 1.0, t);
    };
    auto normalAt = [&](size_t i) {
        const QPointF d = line[std::min(i + 1, n - 1)] - line[i > 0 ? i - 1 : 0];
        const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
        return QPointF(-d.y() / len, d.x() / len);
    };
    // A dark body under the strands, so the bundle reads as a solid mass.
    for (int j = 0; j < 5; ++j) {
        Lock core;
        core.grey = s.shade * 0.9;
        core.rooted = false;
        core.bodyOnly = true;
        const double f = (j - 2) / 2.0 * 0.55;
        for (size_t k = 0; k < n; ++k) {
            const double t = double(k) / double(n - 1);
            core.path.push_back(line[k] + normalAt(k) * (f * widthAt(t) * 0.5));
            core.layer.push_back(0.4f);
        }
        core.spread = widthMiddle / 7;
        out.push_back(std::move(core));
    }
    if (!plaited) {
        const double wavePhase = rng.range(0, 2 * kPi);
        for (int i = 0; i < count; ++i) {
            Lock lock;
            lock.grey = lockGrey();
            lock.shine = rng.range(0.4, 1.0);
            lock.spread = 0.8;
            lock.rooted = false;
            lock.single = true;
            const double f = rng.bell(1.0);
            const double endT = rng.range(0.8, 1.0);
            const double curl = rng.range(0, 2 * kPi);
            for (size_t k = 0; k < size_t(double(n) * endT); ++k) {
                const double t = double(k) / double(n - 1);
                QPointF p = line[k] + normalAt(k) * (f * widthAt(t) * 0.5);
                p += normalAt(k) * (s.waveAmp * 0.5 * smoothstep(0, 0.3, t) *
                                    std::sin(2 * kPi * k / s.waveLength + wavePhase));
                if (s.curlAmp > 0)
                    p += QPointF(s.curlAmp * 0.8 * std::sin(k * 2 * kPi / s.curlLength + curl),
                                 s.curlAmp * 0.5 * std::cos(k * 2 * kPi / s.curlLength + curl)) *
                         smoothstep(0, 0.2, t);
                lock.path.push_back(p);
                lock.layer.push_back(float(0.5 + 0.4 * (1 - std::abs(f))));
            }
            out.push_back(std::move(lock));
        }
        return;
    }
    // A three-strand plait seen from the front: lobes come in from the left and the right edge
    // in turn, each running down and in past the middle, where the next lobe crosses over it. A
    // lobe is full in the middle and pinched where it goes under the crossings, lit along its
    // middle and in shadow under the lobe that crosses it.
    const double lobeStep = widthMiddle * 0.42;
    const int lobes = int(double(n) * 0.92 / lobeStep) - 1;
    const int perLobe = std::max(8, count / std::max(1, lobes));
    for (int j = 0; j < lobes; ++j) {
        const int dir = j % 2 == 0 ? 1 : -1;
        const double a0 = j * lobeStep;
        for (int i = 0; i < perLobe; ++i) {
            Lock lock;
            lock.grey = lockGrey();
            lock.shine = rng.range(0.4, 1.0);
            lock.spread = 0.6;
            lock.rooted = false;
            lock.single = true;
            const double f = rng.bell(1.0);
            for (int k = 0; k <= 20; ++k) {
                const double t = k / 20.0;
                const double bulge = std::sin(t * kPi);
                const double along = a0 + t * lobeStep * 1.7 + f * lobeStep * 0.95 * (0.3 + 0.7 * bulge);
                const size_t idx = std::min(n - 1, size_t(std::max(0.0, along)));
                const double w = widthAt(double(idx) / double(n - 1)) * 0.5;
                const double across = dir * w * (1 - 1.25 * t) * (1 - 0.15 * std::abs(f));
                lock.path.push_back(line[idx] + normalAt(idx) * (across + rng.symmetric(0.3)));
                // Lit along the middle of the lobe, dark where it leaves from under the lobe
                // above and where it goes under the next, and towards its edges.
                lock.layer.push_back(float((0.08 + 0.9 * std::pow(bulge, 0.8)) *
                                           (1 - 0.45 * std::abs(f))));
            }
            out.push_back(std::move(lock));
        }
    }
    // The tail below the last tie.
    const size_t tailFrom = std::min(n - 1, size_t(double(lobes + 1) * lobeStep));
    for (int i = 0; i < count / 6; ++i) {
        Lock lock;
        lock.grey = lockGrey();
        lock.shine = 0.5;
        lock.spread = 0.6;
        lock.rooted = false;
        lock.single = true;
        const double f = rng.bell(1.0);
        for (size_t k = tailFrom; k < n; ++k) {
            const double t = double(k - tailFrom) / std::max<double>(1, double(n - tailFrom));
            lock.path.push_back(line[k] + normalAt(k) * (f * widthTip * (0.5 + 0.8 * t)));
            lock.layer.push_back(0.5f);
        }
        out.push_back(std::move(lock));
    }
}

void Builder::bun(std::vector<Lock>& out, QPointF centre, double rx, double ry, int count)
{
    for (int i = 0; i < count; ++i) {
        Lock lock;
        lock.grey = lockGrey();
        lock.shine = rng.range(0.5, 1.0);
        lock.spread = 0.9;
        lock.rooted = false;
        lock.single = true;
        const double r = std::sqrt(rng.range(0.05, 1.0));
        const double a0 = rng.range(0, 2 * kPi);
        const double sweep = rng.range(1.6, 3.6);
        const int steps = int(sweep * r * std::max(rx, ry)) + 4;
        for (int k = 0; k <= steps; ++k) {
            const double a = a0 + sweep * k / steps;
            // The twist: the radius shrinks a little along each strand.
            const double rr = r * (1.0 - 0.15 * k / steps);
            const QPointF p(centre.x() + rx * rr * std::cos(a), centre.y() + ry * rr * std::sin(a));
            lock.path.push_back(p);
            // Light on the upper side, shade underneath.
            lock.layer.push_back(float(0.66 - 0.5 * std::sin(a) * rr));
        }
        out.push_back(std::move(lock));
    }
}

// Very short hair on shaved parts of the head: tiny dashes along the scalp.
void Builder::stubble(std::vector<Strand>& out, double fromAngle, int count)
{
    // Under the clipped hairs the scalp reads as a close, even shadow of hair: a mottled base
    // that covers the whole shaved part, so no bare patch shows through.
    for (double u = fromAngle; u <= kPi / 2 + 0.1; u += 0.012) {
        for (int side : {-1, 1}) {
            for (double layer = 0; layer <= 1.0; layer += 0.05) {
                const QPointF p = shellPoint(side * u, layer);
                const float grey = float(std::min(kBrightest, s.shade * rng.range(1.25, 1.6)));
                out.push_back({{float(p.x()), float(p.y()), grey, 0.9f, 3.0f},
                               {float(p.x()) + 0.5f, float(p.y()), grey, 0.9f, 3.0f}});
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
        const float grey = float(s.shade * rng.range(0.6, 0.95));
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
    const double share = std::min(1.0, double(count) / double(curly.size()) *
                                           (s.length < kEarLobeY ? 2.5 : 1.0));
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
            while (first < line.size() && line[first].y() < OvalHead::kHairlineY + 24)
                ++first;
            line.erase(line.begin(), line.begin() + long(first));
            layerOf.erase(layerOf.begin(), layerOf.begin() + long(first));
        }
        if (crop && line.size() > 30) {
            // A crop's curls are short twists scattered over the head, not rows round it.
            const size_t span = size_t(rng.range(14, 26));
            const size_t from = size_t(rng.uniform() * double(line.size() - span));
            line = std::vector<QPointF>(line.begin() + long(from), line.begin() + long(from + span));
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
        const double radius = s.curlAmp * (crop ? 1.2 : 1.9) * rng.range(0.7, 1.3);
        const double pitch = std::max(8.0, s.curlLength * 1.3 * rng.range(0.85, 1.2));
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
        const QPointF tip = outer + d / std::hypot(d.x(), d.y()) * rng.range(1.5, 5.0);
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

QImage Builder::build()
{
    Canvas canvas(OvalHead::kWidth, OvalHead::kHeight);
    const double density = s.density / 100.0;
    const int strandsPerLock = std::max(4, int(std::lround(14 * density)));

    QPainterPath body = OvalHead::faceArea().united(OvalHead::neckAndShoulders());
    QPainterPath face = opening().united(OvalHead::neck());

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
    canvas.clear(maskOf(face));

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
        drawLocks(canvas, fringe, s.fringe == Fringe::Wispy ? 5 : strandsPerLock, 0.5,
                  s.fringe != Fringe::Wispy, 0.6);
    }

    QImage image = canvas.toImage();
    // The corner pixel decides the transparent colour: it must be white whatever the hair does.
    image.setPixel(5, 5, qRgb(255, 255, 255));
    return image;
}

} // namespace

QImage render(const Style& style, uint32_t seed)
{
    Builder builder(style, seed);
    return builder.build();
}

} // namespace Hair
