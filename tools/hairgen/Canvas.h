#pragma once

// The drawing surface of the hair generator and the small helpers every part of it shares.
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "OvalHead.h"

namespace Hair {

constexpr double kPi = std::numbers::pi;

// The brightest grey a highlight may reach: well under the 180 above which the main window
// turns a channel white, with room for JPEG ringing.
constexpr double kBrightest = 158.0;

// Rows of the Oval head the lengths of a style are measured against: hair ending above the ear
// lobes is a short crop, above the cheeks a short cut.
constexpr double kEarLobeY = OvalHead::kEyeY + 32;
constexpr double kCheekY = OvalHead::kEyeY + 42;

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

inline double smoothstep(double e0, double e1, double x)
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
            Pixel* row = &m_pixels[size_t(py) * size_t(m_width)];
            for (int px = left; px <= right; ++px) {
                const float dx = float(px) + 0.5f - x;
                const float d2 = dx * dx + dy * dy;
                if (d2 >= outer2)
                    continue;
                const float cover = d2 <= inner2 ? 1.0f : radius + 0.5f - std::sqrt(d2);
                if (shadow)
                    blend(px, py, grey, alpha * std::min(cover, 1.0f), true);
                else
                    over(row[px], grey, alpha * std::min(cover, 1.0f));
            }
        }
    }

    // A strand as a run of dabs. Fine strands are bilinear dabs one pixel apart, each carrying
    // ink in proportion to the strand's width; thick strokes are soft discs, two and a half per
    // width (closer would only cost time under the strands drawn over them). The opacity of one
    // dab is chosen so that the overlapping dabs of a stroke add up to the strand's opacity.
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
                if (shadow) {
                    for (int k = 0; k < steps; ++k) {
                        const float t = float(k) * step;
                        dab(a.x + dx * t, a.y + dy * t, a.grey + (b.grey - a.grey) * t, dabAlpha,
                            0.5f, true);
                    }
                    continue;
                }
                // Most of the picture's ink goes down here, one bilinear dab per pixel of
                // length: the dab is written out in place, stepping along the segment.
                float x = a.x - 0.5f;
                float y = a.y - 0.5f;
                float grey = a.grey;
                const float stepX = dx * step;
                const float stepY = dy * step;
                const float stepGrey = (b.grey - a.grey) * step;
                const unsigned right = unsigned(m_width - 1);
                const unsigned bottom = unsigned(m_height - 1);
                for (int k = 0; k < steps; ++k, x += stepX, y += stepY, grey += stepGrey) {
                    const int x0 = floorToInt(x);
                    const int y0 = floorToInt(y);
                    if (unsigned(x0) >= right || unsigned(y0) >= bottom) {
                        dab(x + 0.5f, y + 0.5f, grey, dabAlpha, 0.5f, false);
                        continue;
                    }
                    const float fx = x - float(x0);
                    const float fy = y - float(y0);
                    const float a0 = dabAlpha * (1 - fy);
                    const float a1 = dabAlpha * fy;
                    Pixel* p = &m_pixels[size_t(y0) * size_t(m_width) + size_t(x0)];
                    over(p[0], grey, a0 * (1 - fx));
                    over(p[1], grey, a0 * fx);
                    over(p[m_width], grey, a1 * (1 - fx));
                    over(p[m_width + 1], grey, a1 * fx);
                }
                continue;
            }
            const float radius = width * 0.5f;
            const float spacing = std::max(0.5f, width * 0.4f);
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
    // grey. Each pixel is the hair's own colour laid over white by how much of the pixel the
    // hair covers, so outlines ramp softly onto white and a display that takes its opacity from
    // the distance to white gets a real soft edge. One band is left out of the ramp: a pixel
    // whose lightest channel would sit just under the 180 above which the main window turns a
    // channel white, with another channel just over it, would survive the threshold half white
    // and show as a pale speck under a tint; and a pixel that is mostly hair but clearly lighter
    // than it would be taken for opaque hair in a highlight, a light rim round every lock. Such
    // a pixel goes to the nearer side of the band: faint enough to be read as a soft edge, or
    // nearly all hair.
    QImage toImage() const
    {
        QImage image(m_width, m_height, QImage::Format_RGB32);
        for (int y = 0; y < m_height; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < m_width; ++x) {
                const Pixel& p = m_pixels[size_t(y) * m_width + x];
                const float c = p.cover;
                if (c < kFaint) {
                    line[x] = qRgb(255, 255, 255);
                    continue;
                }
                const float g = std::clamp((p.grey - 255.0f * (1.0f - c)) / c, 8.0f, kLightest);
                const float v = g / 255.0f;
                const float warm = 4.0f * v * (1.0f - v);
                const float red = g + 4 * warm;
                const float blue = g - 8 * warm;
                // The strands' cover, drawn in a little: many faint strands overlapping at an
                // outline would otherwise spread it over several pixels.
                float a = std::clamp((c - kFaint) / (kSolid - kFaint), 0.0f, 1.0f);
                a = a * a * (3 - 2 * a);
                const float darkEnough = std::max(kOpaque, (255.0f - kPaleFrom) / (255.0f - red));
                const float lightEnough = (255.0f - kPaleTo) / (255.0f - blue);
                if (a > lightEnough && a < darkEnough)
                    a = a - lightEnough < darkEnough - a ? lightEnough : darkEnough;
                auto over = [a](float hair) {
                    return std::clamp(int(std::lround(255.0f - a * (255.0f - hair))), 0, 255);
                };
                line[x] = qRgb(over(red), over(g), over(blue));
            }
        }
        return image;
    }

private:
    // Cover below kFaint is white, above kSolid all hair.
    static constexpr float kFaint = 0.06f;
    static constexpr float kSolid = 0.8f;
    // The band of lightest channels left out of the ramp onto white.
    static constexpr float kPaleFrom = 166.0f;
    static constexpr float kPaleTo = 192.0f;
    static constexpr float kOpaque = 0.86f;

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

// An anti-aliased mask of the path over the whole picture: 255 inside, 0 outside.
QImage maskOf(const QPainterPath& path);
// The same with its edge softened over `feather` pixels outwards.
QImage softMaskOf(const QPainterPath& path, double feather);

} // namespace Hair
