#include "ForeheadRebuild.h"

#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

double PolylineY(const QPolygonF& line, double x)
{
    if (line.isEmpty())
        return -1e9;
    if (x <= line.first().x())
        return line.first().y();
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (x <= line[i + 1].x()) {
            const double f = (x - line[i].x()) / std::max(1e-9, line[i + 1].x() - line[i].x());
            return line[i].y() + f * (line[i + 1].y() - line[i].y());
        }
    }
    return line.last().y();
}

namespace {

using Mask = PixelMask;

// ---- The rebuilt forehead ---------------------------------------------------------------------
//
// Where the photograph had hair or a hat over the forehead, the skin is rebuilt in two layers, as
// a retoucher would: the shading, a membrane stretched upwards from the skin just below the hair
// (Laplace's equation, held at the skin's colour along the bottom edge and free along the head's
// outline), a little lighter towards the crown; and the grain, the fine detail of the photographed
// forehead and cheeks with their shading taken out, laid on patch by patch from the bottom up, each
// patch the best fitting of a random few to what lies below and beside it, neighbouring patches
// blended over their overlaps. A few rows below the hair line fade from the photograph into the
// rebuilt skin. The patch choice is seeded, so every build makes the same face.

constexpr int kFade = 5;            // pixels round the rebuilt skin that fade into the photograph
constexpr int kPatch = 8;           // grain patches, pixels a side
constexpr int kPatchStep = 5;       // so neighbouring patches overlap by three pixels
constexpr int kCandidates = 64;     // random patches weighed for each place
constexpr int kBlurRadius = 2;      // the grain is what two box blurs of this radius take away
constexpr double kCrownLift = 0.04; // how much lighter the rebuilt skin gets towards the crown

// A picture of float colours, three per pixel.
struct Planes
{
    int width = 0;
    int height = 0;
    std::vector<float> values;

    Planes(int w, int h) : width(w), height(h), values(size_t(w) * size_t(h) * 3, 0.0f) {}
    float* at(int x, int y) { return &values[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    const float* at(int x, int y) const
    {
        return &values[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};

Planes toPlanes(const QImage& picture)
{
    Planes planes(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            float* p = planes.at(x, y);
            p[0] = float(qRed(line[x]));
            p[1] = float(qGreen(line[x]));
            p[2] = float(qBlue(line[x]));
        }
    }
    return planes;
}

} // namespace

// The pixels whose centres lie inside the path.
PixelMask RasterizeMask(const QPainterPath& path, QSize size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter painter(&image);
    painter.fillPath(path, Qt::white);
    painter.end();
    PixelMask mask(size);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.set(x, y, image.constScanLine(y)[x] != 0);
    return mask;
}

PixelMask RasterizeMask(const QList<QPolygonF>& polygons, QSize size)
{
    QPainterPath path;
    for (const QPolygonF& polygon : polygons)
        path.addPolygon(polygon);
    return RasterizeMask(path, size);
}

namespace {

// A box blur that only looks at the pixels of the mask, so skin is never mixed with the brows,
// the hair or the background next to it. Pixels off the mask are left at zero.
Planes maskedBlur(const Planes& source, const Mask& mask, int radius, int passes)
{
    Planes current = source;
    const int w = source.width;
    const int h = source.height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            Planes out(w, h);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (!mask(x, y))
                        continue;
                    double sum[3] = {0, 0, 0};
                    int count = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        const int sx = horizontal ? x + k : x;
                        const int sy = horizontal ? y : y + k;
                        if (!mask(sx, sy))
                            continue;
                        const float* p = current.at(sx, sy);
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c];
                        ++count;
                    }
                    float* o = out.at(x, y);
                    for (int c = 0; c < 3; ++c)
                        o[c] = float(sum[c] / count);
                }
            }
            current = std::move(out);
        }
    }
    return current;
}

// The part of the forehead that is rebuilt: in each column from a little above the top of the
// kept face down to the hair line given by skin-top.
struct ForeheadArea
{
    int x0 = 0;
    int x1 = -1;
    std::vector<int> top; // per column from x0; top > bottom where nothing is rebuilt
    std::vector<int> bottom;

    bool contains(int x, int y) const
    {
        return x >= x0 && x <= x1 && y >= top[size_t(x - x0)] && y <= bottom[size_t(x - x0)];
    }
    // Rows below the hair line of the column, 1 for the first; 0 outside the area's columns or
    // above the line.
    int rowsBelow(int x, int y) const
    {
        if (x < x0 || x > x1 || top[size_t(x - x0)] > bottom[size_t(x - x0)])
            return 0;
        return std::max(0, y - bottom[size_t(x - x0)]);
    }
};

ForeheadArea foreheadArea(const QPolygonF& skinTop, const Mask& kept)
{
    ForeheadArea area;
    area.x0 = std::max(0, int(std::ceil(skinTop.first().x())));
    area.x1 = std::min(kept.width - 1, int(std::floor(skinTop.last().x())));
    for (int x = area.x0; x <= area.x1; ++x) {
        const int bottom = int(std::floor(PolylineY(skinTop, x + 0.5)));
        int keptTop = bottom + 1;
        for (int y = 0; y <= bottom; ++y) {
            if (kept(x, y)) {
                keptTop = y;
                break;
            }
        }
        // Two rows above the kept face as well, for the carve's smoothed edge.
        area.top.push_back(std::max(0, keptTop - 2));
        area.bottom.push_back(bottom);
    }
    return area;
}

} // namespace

void RebuildForehead(QImage& picture, const ForeheadSkin& params, const PixelMask& kept,
                     PixelMask& rebuilt)
{
    if (params.skinTop.size() < 2)
        return;
    const ForeheadArea area = foreheadArea(params.skinTop, kept);
    const int n = area.x1 - area.x0 + 1;
    if (n <= 0)
        return;
    const Planes photo = toPlanes(picture);
    const int w = photo.width;
    const int h = photo.height;

    // The skin colour along the hair line: a few rows below it, in columns where the photograph
    // shows skin there, smoothed along the forehead.
    std::vector<std::array<double, 3>> edge(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int x = int(
            std::lround(std::clamp(double(area.x0 + i), params.sampleLeft, params.sampleRight)));
        const int y = int(std::floor(PolylineY(params.skinTop, x + 0.5)));
        std::array<double, 3> sum{0, 0, 0};
        int count = 0;
        for (int yy = std::max(0, y + params.sampleRowFirst);
             yy <= y + params.sampleRowLast && yy < h; ++yy, ++count)
            for (int c = 0; c < 3; ++c)
                sum[c] += photo.at(x, yy)[c];
        for (int c = 0; c < 3; ++c)
            edge[size_t(i)][c] = sum[c] / std::max(1, count);
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::array<double, 3>> smoothed(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            std::array<double, 3> sum{0, 0, 0};
            int count = 0;
            for (int k = std::max(0, i - 4); k <= std::min(n - 1, i + 4); ++k, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[c] += edge[size_t(k)][c];
            for (int c = 0; c < 3; ++c)
                smoothed[size_t(i)][c] = sum[c] / count;
        }
        edge.swap(smoothed);
    }
    auto edgeAt = [&](int x) -> const std::array<double, 3>& {
        return edge[size_t(std::clamp(x - area.x0, 0, n - 1))];
    };

    // Shading: the membrane, by Gauss-Seidel sweeps. A neighbour below the hair line holds the
    // edge colour of its column; a neighbour outside the area (the head's outline) is left out.
    Planes shade(w, h);
    for (int x = area.x0; x <= area.x1; ++x)
        for (int y = area.top[size_t(x - area.x0)]; y <= area.bottom[size_t(x - area.x0)]; ++y)
            for (int c = 0; c < 3; ++c)
                shade.at(x, y)[c] = float(edgeAt(x)[c]);
    for (int sweep = 0; sweep < 400; ++sweep) {
        for (int x = area.x0; x <= area.x1; ++x) {
            for (int y = area.top[size_t(x - area.x0)]; y <= area.bottom[size_t(x - area.x0)];
                 ++y) {
                double sum[3] = {0, 0, 0};
                int count = 0;
                for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
                    const int qx = x + d.x();
                    const int qy = y + d.y();
                    if (area.contains(qx, qy)) {
                        for (int c = 0; c < 3; ++c)
                            sum[c] += shade.at(qx, qy)[c];
                    } else if (area.rowsBelow(qx, qy) > 0) {
                        for (int c = 0; c < 3; ++c)
                            sum[c] += edgeAt(qx)[c];
                    } else {
                        continue;
                    }
                    ++count;
                }
                if (count > 0)
                    for (int c = 0; c < 3; ++c)
                        shade.at(x, y)[c] = float(sum[c] / count);
            }
        }
    }

    // The shading with its light: lighter towards the crown, most in the middle of the forehead.
    Planes lit(w, h);
    for (int x = area.x0; x <= area.x1; ++x) {
        const int top = area.top[size_t(x - area.x0)];
        const int bottom = area.bottom[size_t(x - area.x0)];
        const double across = std::clamp((x + 0.5 - params.centreX) / 62.0, -1.0, 1.0);
        for (int y = top; y <= bottom; ++y) {
            const double up = double(bottom - y) / std::max(1, bottom - top);
            const double light = 1.0 + kCrownLift * up * (1 - across * across);
            for (int c = 0; c < 3; ++c)
                lit.at(x, y)[c] = float(shade.at(x, y)[c] * light);
        }
    }

    // How far each pixel lies from the rebuilt area (chamfer distance), and its nearest rebuilt
    // pixel: the fade round the area follows the area's edge in every direction, also along the
    // temples where the hair line runs steeply down.
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<float> distance(pixels, 1e9f);
    std::vector<QPoint> nearest(pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (area.contains(x, y)) {
                distance[size_t(y) * w + x] = 0;
                nearest[size_t(y) * w + x] = QPoint(x, y);
            }
    for (int pass = 0; pass < 2; ++pass) {
        const int step = pass == 0 ? 1 : -1;
        for (int y = pass == 0 ? 0 : h - 1; y >= 0 && y < h; y += step) {
            for (int x = pass == 0 ? 0 : w - 1; x >= 0 && x < w; x += step) {
                const size_t i = size_t(y) * w + x;
                for (const QPoint d : {QPoint(-step, 0), QPoint(0, -step), QPoint(-step, -step),
                                       QPoint(step, -step)}) {
                    const int qx = x + d.x();
                    const int qy = y + d.y();
                    if (qx < 0 || qy < 0 || qx >= w || qy >= h)
                        continue;
                    const size_t q = size_t(qy) * w + qx;
                    const float through = distance[q] + (d.x() != 0 && d.y() != 0 ? 1.414f : 1.0f);
                    if (through < distance[i]) {
                        distance[i] = through;
                        nearest[i] = nearest[q];
                    }
                }
            }
        }
    }
    auto fading = [&](int x, int y) {
        const float d = distance[size_t(y) * w + x];
        return d > 0 && d <= kFade;
    };

    // The grain: what a blur takes away from the photographed skin (the sources), and from the
    // skin round the rebuilt area that the patches next to it have to fit.
    const Mask foreheadSkin = RasterizeMask(QList<QPolygonF>{params.foreheadSkin}, picture.size());
    const Mask cheeks = RasterizeMask(params.cheeks, picture.size());
    Mask blurred(picture.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = distance[size_t(y) * w + x];
            const bool source = (foreheadSkin(x, y) || cheeks(x, y)) && d > 0;
            blurred.set(x, y, kept(x, y) && (source || (d > 0 && d <= kFade + 3)));
        }
    }
    const Planes low = maskedBlur(photo, blurred, kBlurRadius, 2);
    Planes grain(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (blurred(x, y))
                for (int c = 0; c < 3; ++c)
                    grain.at(x, y)[c] = photo.at(x, y)[c] - low.at(x, y)[c];

    // Patch sources: every place where a whole patch lies on photographed forehead or cheek skin.
    auto patchPlaces = [&](const Mask& skin) {
        std::vector<QPoint> places;
        for (int y = 0; y + kPatch <= h; ++y) {
            for (int x = 0; x + kPatch <= w; ++x) {
                bool whole = true;
                for (int j = 0; j < kPatch && whole; ++j)
                    for (int i = 0; i < kPatch && whole; ++i)
                        whole = skin(x + i, y + j) && blurred(x + i, y + j);
                if (whole)
                    places.emplace_back(x, y);
            }
        }
        return places;
    };
    const std::vector<QPoint> pools[2] = {patchPlaces(foreheadSkin), patchPlaces(cheeks)};

    std::mt19937 random(99u);
    Planes sum(w, h);
    std::vector<float> weight(size_t(w) * size_t(h), 0.0f);
    auto known = [&](int x, int y) {
        const float d = distance[size_t(y) * w + x];
        return d > 0 && d <= kFade && blurred(x, y);
    };
    auto rebuiltGrain = [&](int x, int y, int c) {
        const float wt = weight[size_t(y) * w + x];
        return wt > 0 ? sum.at(x, y)[c] / wt : 0.0f;
    };
    // A patch is fitted to the photograph's grain below the hair line, to the patches laid
    // before it above.
    auto grainSoFar = [&](int x, int y, int c) {
        return known(x, y) ? grain.at(x, y)[c] : rebuiltGrain(x, y, c);
    };
    int lowest = 0;
    int highest = h;
    for (int i = 0; i < n; ++i) {
        lowest = std::max(lowest, area.bottom[size_t(i)]);
        highest = std::min(highest, area.top[size_t(i)]);
    }
    // With no photographed skin to take grain from, the shading alone is laid.
    const bool anyGrain = !pools[0].empty() || !pools[1].empty();
    for (int py = lowest + kFade + 1 - kPatch; anyGrain && py + kPatch > highest;
         py -= kPatchStep) {
        for (int px = area.x0 - kFade - kPatch / 2; px <= area.x1 + kFade; px += kPatchStep) {
            bool needed = false;
            std::vector<QPoint> overlap;
            for (int j = 0; j < kPatch; ++j) {
                for (int i = 0; i < kPatch; ++i) {
                    const int x = px + i;
                    const int y = py + j;
                    needed = needed || area.contains(x, y);
                    if (x >= 0 && y >= 0 && x < w && y < h &&
                        (known(x, y) || weight[size_t(y) * w + x] > 0))
                        overlap.emplace_back(i, j);
                }
            }
            if (!needed)
                continue;
            struct Candidate
            {
                QPoint place;
                bool mirrored;
                double error;
            };
            std::vector<Candidate> candidates;
            for (int k = 0; k < kCandidates; ++k) {
                // Mostly the forehead's own grain (its lines run across it), some of the cheeks'.
                const std::vector<QPoint>& pool = pools[0].empty()   ? pools[1]
                                                  : pools[1].empty() ? pools[0]
                                                                     : pools[k % 4 == 3];
                const Candidate c{pool[random() % pool.size()], (random() & 1) != 0, 0.0};
                candidates.push_back(c);
            }
            auto sourceGrain = [&](const Candidate& c, int i, int j) {
                const int sx = c.place.x() + (c.mirrored ? kPatch - 1 - i : i);
                return grain.at(sx, c.place.y() + j);
            };
            double best = 1e300;
            for (Candidate& c : candidates) {
                double error = 0;
                for (const QPoint& o : overlap)
                    for (int ch = 0; ch < 3; ++ch) {
                        const double d = sourceGrain(c, o.x(), o.y())[ch] -
                                         grainSoFar(px + o.x(), py + o.y(), ch);
                        error += d * d;
                    }
                c.error = error;
                best = std::min(best, error);
            }
            std::vector<const Candidate*> good;
            for (const Candidate& c : candidates)
                if (c.error <= best * 1.15 + 1e-6)
                    good.push_back(&c);
            const Candidate& chosen = *good[random() % good.size()];
            for (int j = 0; j < kPatch; ++j) {
                for (int i = 0; i < kPatch; ++i) {
                    const int x = px + i;
                    const int y = py + j;
                    // The patches reach into the fade below the hair line too, where they take
                    // over from the photograph's own grain.
                    if (x < 0 || y < 0 || x >= w || y >= h ||
                        (!area.contains(x, y) && !fading(x, y)))
                        continue;
                    // A pyramid: full weight in the middle, little at the edges, so overlapping
                    // patches blend into each other.
                    const float wt =
                        float(std::min(i + 1, kPatch - i) * std::min(j + 1, kPatch - j));
                    const float* g = sourceGrain(chosen, i, j);
                    for (int c = 0; c < 3; ++c)
                        sum.at(x, y)[c] += wt * g[c];
                    weight[size_t(y) * w + x] += wt;
                }
            }
        }
    }

    // Blending patches averages some of their detail away, and the skin round the brows has
    // more of it than the upper forehead: give the rebuilt grain the strength of the cheeks'
    // (of all the photographed skin given when there are no cheeks).
    // Measured on the finest grain, what is left of it after a 5 x 5 mean, which is what the eye
    // reads as the texture of skin.
    auto fineVariance = [&](auto&& inside, auto&& value) {
        double s = 0, s2 = 0;
        long count = 0;
        for (int y = 2; y < h - 2; ++y) {
            for (int x = 2; x < w - 2; ++x) {
                bool whole = true;
                for (int dy = -2; dy <= 2 && whole; ++dy)
                    for (int dx = -2; dx <= 2 && whole; ++dx)
                        whole = inside(x + dx, y + dy);
                if (!whole)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    double mean = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            mean += value(x + dx, y + dy, c) / 25.0;
                    const double v = value(x, y, c) - mean;
                    s += v;
                    s2 += v * v;
                    ++count;
                }
            }
        }
        return count > 1 ? s2 / count - (s / count) * (s / count) : 0.0;
    };
    const double sourceVariance = fineVariance(
        [&](int x, int y) {
            return blurred(x, y) &&
                   (cheeks(x, y) || (params.cheeks.isEmpty() && foreheadSkin(x, y)));
        },
        [&](int x, int y, int c) { return grain.at(x, y)[c]; });
    const double rebuiltVariance = fineVariance(
        [&](int x, int y) { return area.contains(x, y) && weight[size_t(y) * w + x] > 0; },
        [&](int x, int y, int c) { return rebuiltGrain(x, y, c); });
    const double gain = rebuiltVariance > 0
                            ? std::clamp(std::sqrt(sourceVariance / rebuiltVariance), 0.5, 2.0)
                            : 1.0;

    // Together: shading and grain in the area, fading into the photograph round it.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d = distance[size_t(y) * w + x];
            if (d > kFade)
                continue;
            const QPoint from = nearest[size_t(y) * w + x];
            const double a = 1.0 - d / (kFade + 1);
            double colour[3];
            for (int c = 0; c < 3; ++c)
                colour[c] = a * (lit.at(from.x(), from.y())[c] + gain * rebuiltGrain(x, y, c)) +
                            (1 - a) * photo.at(x, y)[c];
            if (d == 0)
                rebuilt.set(x, y);
            picture.setPixel(x, y,
                             qRgb(std::clamp(int(std::lround(colour[0])), 0, 255),
                                  std::clamp(int(std::lround(colour[1])), 0, 255),
                                  std::clamp(int(std::lround(colour[2])), 0, 255)));
        }
    }
}
