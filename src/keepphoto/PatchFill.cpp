/*
 * Fills a masked hole in a picture with copies of small patches from elsewhere in it, then
 * corrects the light of what was filled. FillFromPatches keeps a queue of places on the hole's
 * edge, finds a fitting source patch for each, copies its unknown pixels and queues the edge this
 * uncovers; a last pass blends the overlapping patches. EvenOutFill treats the colours it finds in
 * the hole as grain, so it needs the hole filled first, and lays that grain over a smooth
 * interpolation of the source colours. Both work in place, take the same two masks and write only
 * to pixels of the hole.
 */
#include "PatchFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace {

// The side is 2 * 4 + 1 = 9. The factor 81 in cost is this side squared, so the two belong
// together.
constexpr int kHalf = 4;          // patches of 9 x 9 pixels
constexpr int kRandomTries = 120; // random source patches weighed for each place
constexpr float kDecay = 0.92f;   // how much less sure a filled pixel is than the patch it fills

// An entry of the edge queue. Comparing by priority alone makes std::priority_queue hand out the
// highest first. The priority dates from the push and may be out of date when the entry is taken.
struct Place
{
    float priority;
    int x;
    int y;
    bool operator<(const Place& other) const { return priority < other.priority; }
};

} // namespace

void FillFromPatches(QImage& picture, const PixelMask& hole, const PixelMask& source,
                     int searchRadius, uint32_t seed)
{
    // Masks of another size leave the picture untouched, since the loops below index them with the
    // picture's coordinates.
    if (picture.isNull() || hole.width != picture.width() || hole.height != picture.height() ||
        source.width != hole.width || source.height != hole.height)
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    const auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };

    // Known pixels start with sureness 1, hole pixels with 0. A filled pixel becomes known but
    // stays below 1, so it counts for less than a photographed one when places are ranked.
    std::vector<uint8_t> known(size_t(w) * size_t(h));
    std::vector<float> sureness(known.size());
    size_t missing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            known[at(x, y)] = hole(x, y) ? 0 : 1;
            sureness[at(x, y)] = known[at(x, y)];
            missing += !known[at(x, y)];
        }
    if (missing == 0)
        return;

    // A source patch must lie whole on source pixels the hole does not touch.
    std::vector<uint8_t> usable(known.size(), 0);
    {
        std::vector<int> rowRun(known.size(), 0);
        for (int y = 0; y < h; ++y) {
            int run = 0;
            for (int x = 0; x < w; ++x) {
                run = source(x, y) && !hole(x, y) ? run + 1 : 0;
                rowRun[at(x, y)] = run;
            }
        }
        for (int x = kHalf; x < w - kHalf; ++x) {
            int run = 0;
            for (int y = 0; y < h; ++y) {
                // The run in rowRun ends at x + 4, so 9 or more means that x - 4 to x + 4 are all
                // source pixels. Nine such rows ending at y make a whole patch with its middle at
                // y - 4: rows 10 to 18 give the middle 14.
                run = rowRun[at(std::min(w - 1, x + kHalf), y)] >= 2 * kHalf + 1 ? run + 1 : 0;
                if (run >= 2 * kHalf + 1)
                    usable[at(x, y - kHalf)] = 1;
            }
        }
    }
    std::vector<int> usableList;
    for (int i = 0; i < int(usable.size()); ++i)
        if (usable[size_t(i)])
            usableList.push_back(i);
    // Without one whole source patch there is nothing to copy. Past this point the list is not
    // empty, which the random draw from it relies on.
    if (usableList.empty())
        return;

    // The pointers are taken after the conversion, which may replace the pixel data. scanLine also
    // detaches shared data, so writes through them reach this picture alone.
    std::vector<QRgb*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Where each filled pixel was copied from, as an offset, for the coherent candidates.
    std::vector<int> offsetX(known.size(), 0), offsetY(known.size(), 0);

    // Mean sureness over the part of the patch inside the picture, unknown pixels counting as 0.
    // On a straight edge with four of nine rows known it is 36 / 81, about 0.44. Pixels only gain
    // sureness, so the value for a place can rise but not fall.
    const auto patchSureness = [&](int cx, int cy) {
        float sum = 0;
        int count = 0;
        for (int y = std::max(0, cy - kHalf); y <= std::min(h - 1, cy + kHalf); ++y)
            for (int x = std::max(0, cx - kHalf); x <= std::min(w - 1, cx + kHalf); ++x, ++count)
                sum += sureness[at(x, y)];
        return count ? sum / count : 0.0f;
    };
    // True for an unknown pixel with a known one beside, above or below it; diagonal contact does
    // not count. Queued places have passed this test and known pixels stay known, so cost has at
    // least one pixel to compare for them.
    const auto onEdge = [&](int x, int y) {
        if (known[at(x, y)])
            return false;
        return (x > 0 && known[at(x - 1, y)]) || (x + 1 < w && known[at(x + 1, y)]) ||
               (y > 0 && known[at(x, y - 1)]) || (y + 1 < h && known[at(x, y + 1)]);
    };

    std::priority_queue<Place> front;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (onEdge(x, y))
                front.push({patchSureness(x, y), x, y});

    std::mt19937 random(seed);
    // Sum of squared colour differences over the known pixels of the place, scaled to 81 pixels so
    // that places with few known pixels are measured like the others: 40 pixels with a sum of 4000
    // give 4000 * 81 / 40 = 8100. The source side needs no bounds check, because weigh lets only
    // usable middles through.
    const auto cost = [&](int px, int py, int qx, int qy) {
        long sum = 0;
        int count = 0;
        for (int dy = -kHalf; dy <= kHalf; ++dy) {
            const int y = py + dy;
            if (y < 0 || y >= h)
                continue;
            const QRgb* from = rows[size_t(qy + dy)] + qx;
            for (int dx = -kHalf; dx <= kHalf; ++dx) {
                const int x = px + dx;
                if (x < 0 || x >= w || !known[at(x, y)])
                    continue;
                const QRgb a = rows[size_t(y)][x];
                const QRgb b = from[dx];
                const int dr = qRed(a) - qRed(b);
                const int dg = qGreen(a) - qGreen(b);
                const int db = qBlue(a) - qBlue(b);
                sum += dr * dr + dg * dg + db * db;
                ++count;
            }
        }
        return count ? sum * 81 / count : std::numeric_limits<long>::max();
    };

    // A copied patch: (px, py) is its middle in the hole, (qx, qy) its middle in the source. The
    // list is kept for the blending at the end.
    struct Placed
    {
        int px, py, qx, qy;
    };
    std::vector<Placed> placed;
    while (!front.empty() && missing > 0) {
        const Place place = front.top();
        front.pop();
        // A place can be queued several times. Once a patch has covered it, its remaining entries
        // are dropped here.
        if (known[at(place.x, place.y)])
            continue;
        const float now = patchSureness(place.x, place.y);
        // Patches laid since the push may have raised this place's sureness. It then goes back
        // with the new value to be ranked afresh; the small margin keeps tiny differences from
        // sending it round again.
        if (now > place.priority + 1e-4f) {
            front.push({now, place.x, place.y});
            continue;
        }
        const int px = place.x;
        const int py = place.y;

        long best = std::numeric_limits<long>::max();
        int bestX = -1, bestY = -1;
        // Keeps a candidate that beats the best so far. Middles too near the border or not usable
        // are ignored, so any coordinates may be passed; the bounds come first because they
        // protect the index into usable. Distance adds 6 a pixel: 10 across and 5 down add 90,
        // about what a difference of one level in one channel over all 81 pixels costs.
        const auto weigh = [&](int qx, int qy) {
            if (qx < kHalf || qy < kHalf || qx >= w - kHalf || qy >= h - kHalf ||
                !usable[at(qx, qy)])
                return;
            const long c = cost(px, py, qx, qy);
            // A slight preference for nearby patches: the light changes across a picture.
            const long near = long(std::abs(qx - px) + std::abs(qy - py)) * 6;
            if (c + near < best) {
                best = c + near;
                bestX = qx;
                bestY = qy;
            }
        };
        // The places the filled neighbours were copied from, carried over.
        for (int dy = -kHalf; dy <= kHalf; dy += 2)
            for (int dx = -kHalf; dx <= kHalf; dx += 2) {
                const int x = px + dx;
                const int y = py + dy;
                // Only filled pixels carry an offset. Those known from the start hold 0, which
                // would propose the place itself.
                if (x < 0 || y < 0 || x >= w || y >= h || !known[at(x, y)] || hole(x, y) == 0)
                    continue;
                // Using the neighbour's offset continues the piece it was copied from: a neighbour
                // at x = 50 taken from 80 has offset 30, so the place at 52 tries 82.
                weigh(px + offsetX[at(x, y)], py + offsetY[at(x, y)]);
            }
        // And a few at random near the place, then anywhere when none nearby will do.
        std::uniform_int_distribution<int> dx(-searchRadius, searchRadius);
        for (int t = 0; t < kRandomTries; ++t)
            weigh(px + dx(random), py + dx(random));
        // The list holds only middles that weigh accepts, so this search cannot come back empty.
        // An entry is y * w + x, hence the remainder and the quotient.
        if (bestX < 0) {
            std::uniform_int_distribution<size_t> any(0, usableList.size() - 1);
            for (int t = 0; t < kRandomTries; ++t) {
                const int i = usableList[any(random)];
                weigh(i % w, i / w);
            }
        }
        if (bestX < 0)
            continue;
        // A little around the best, for the last pixel of fit.
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
                weigh(bestX + ox, bestY + oy);

        placed.push_back({px, py, bestX, bestY});
        // The new pixels get less than the mean their place was judged by: 0.44 becomes about
        // 0.41. Deeper layers therefore tend to wait until the outer ones are done.
        const float sure = now * kDecay;
        for (int dy = -kHalf; dy <= kHalf; ++dy) {
            const int y = py + dy;
            if (y < 0 || y >= h)
                continue;
            for (int dx2 = -kHalf; dx2 <= kHalf; ++dx2) {
                const int x = px + dx2;
                // Pixels already known, filled ones included, keep their colour, so missing goes
                // down once for each pixel. Overlaps are mixed only in the blending.
                if (x < 0 || x >= w || known[at(x, y)])
                    continue;
                rows[size_t(y)][x] = rows[size_t(bestY + dy)][bestX + dx2];
                known[at(x, y)] = 1;
                sureness[at(x, y)] = sure;
                offsetX[at(x, y)] = bestX - px;
                offsetY[at(x, y)] = bestY - py;
                --missing;
            }
        }
        // The whole patch is known now, so new edge pixels lie in the ring just outside it, hence
        // one pixel more on each side. Places further out keep their old entries, which are
        // renewed when taken.
        for (int dy = -kHalf - 1; dy <= kHalf + 1; ++dy)
            for (int dx2 = -kHalf - 1; dx2 <= kHalf + 1; ++dx2) {
                const int x = px + dx2;
                const int y = py + dy;
                if (x >= 0 && y >= 0 && x < w && y < h && onEdge(x, y))
                    front.push({patchSureness(x, y), x, y});
            }
    }

    // Each patch copied its pixels whole, so neighbouring patches meet in a hard seam. Every
    // filled pixel becomes the weighted mean of what all the patches over it would have put
    // there, the nearer a patch's middle the more it counts: the seams melt, the texture stays.
    std::vector<float> sum(known.size() * 3, 0.0f);
    std::vector<float> weight(known.size(), 0.0f);
    // Gaussian weights by distance from the patch's middle: 1 at 0 and about 0.28 at 4. Across and
    // down are multiplied, so a corner counts about 0.08.
    float falloff[2 * kHalf + 1];
    for (int d = -kHalf; d <= kHalf; ++d)
        falloff[d + kHalf] = std::exp(-float(d * d) / (2.0f * 2.5f * 2.5f));
    for (const Placed& patch : placed) {
        for (int dy = -kHalf; dy <= kHalf; ++dy) {
            const int y = patch.py + dy;
            if (y < 0 || y >= h)
                continue;
            for (int dx = -kHalf; dx <= kHalf; ++dx) {
                const int x = patch.px + dx;
                if (x < 0 || x >= w || !hole(x, y))
                    continue;
                // Source patches lie wholly outside the hole, so these are still the picture's own
                // colours and not filled ones.
                const QRgb c = rows[size_t(patch.qy + dy)][patch.qx + dx];
                const float wt = falloff[dx + kHalf] * falloff[dy + kHalf];
                const size_t i = at(x, y);
                sum[3 * i] += wt * qRed(c);
                sum[3 * i + 1] += wt * qGreen(c);
                sum[3 * i + 2] += wt * qBlue(c);
                weight[i] += wt;
            }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = at(x, y);
            // No patch added to this pixel, as with those outside the hole; going on would divide
            // by zero.
            if (weight[i] <= 0)
                continue;
            rows[size_t(y)][x] = qRgb(int(std::lround(sum[3 * i] / weight[i])),
                                      int(std::lround(sum[3 * i + 1] / weight[i])),
                                      int(std::lround(sum[3 * i + 2] / weight[i])));
        }
}

namespace {

// Colour sums with their weights, one level of a pyramid.
struct Level
{
    int width = 0;
    int height = 0;
    std::vector<float> colour; // three a pixel, divided by the weight once pushed
    std::vector<float> weight; // 0..1
};

} // namespace

void EvenOutFill(QImage& picture, const PixelMask& hole, const PixelMask& source, int grainRadius)
{
    if (picture.isNull() || hole.width != picture.width() || hole.height != picture.height() ||
        source.width != hole.width || source.height != hole.height)
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    const auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };

    // The light and colour of the sources, carried into the hole: pushed down a pyramid by
    // weighted means of 2 x 2 pixels, then pulled up again, where a pixel with little of its
    // own weight takes what the coarser level holds round it.
    std::vector<Level> levels(1);
    levels[0].width = w;
    levels[0].height = h;
    levels[0].colour.assign(size_t(w) * size_t(h) * 3, 0.0f);
    levels[0].weight.assign(size_t(w) * size_t(h), 0.0f);
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (source(x, y) && !hole(x, y)) {
                const size_t i = at(x, y);
                levels[0].colour[3 * i] = float(qRed(line[x]));
                levels[0].colour[3 * i + 1] = float(qGreen(line[x]));
                levels[0].colour[3 * i + 2] = float(qBlue(line[x]));
                levels[0].weight[i] = 1.0f;
                any = true;
            }
    }
    // Without a source the coarsest level would hold only its initial zeros, and the pull upwards
    // would spread them into the hole.
    if (!any)
        return;
    // Each side is halved, rounding up, until one pixel is left: 5 x 3 becomes 3 x 2, 2 x 1 and 1
    // x 1. As there is at least one source pixel, that last one has a colour for the finer levels
    // to draw on.
    while (levels.back().width > 1 || levels.back().height > 1) {
        const Level& fine = levels.back();
        Level coarse;
        coarse.width = (fine.width + 1) / 2;
        coarse.height = (fine.height + 1) / 2;
        coarse.colour.assign(size_t(coarse.width) * size_t(coarse.height) * 3, 0.0f);
        coarse.weight.assign(size_t(coarse.width) * size_t(coarse.height), 0.0f);
        for (int y = 0; y < coarse.height; ++y)
            for (int x = 0; x < coarse.width; ++x) {
                float sum[3] = {0, 0, 0};
                float weight = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // At an odd size the last column or row is read twice instead of reading
                        // past the end. All pixels of that block are doubled alike, so their mean
                        // is unchanged.
                        const int fx = std::min(fine.width - 1, 2 * x + dx);
                        const int fy = std::min(fine.height - 1, 2 * y + dy);
                        const size_t j = size_t(fy) * size_t(fine.width) + size_t(fx);
                        const float wt = fine.weight[j];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += wt * fine.colour[3 * j + c];
                        weight += wt;
                    }
                const size_t i = size_t(y) * size_t(coarse.width) + size_t(x);
                if (weight > 0)
                    for (int c = 0; c < 3; ++c)
                        coarse.colour[3 * i + c] = sum[c] / weight;
                // One source pixel in the block is enough for full weight: weights 1, 0, 0, 0 with
                // a colour of 200 give 200 at weight 1, so empty pixels do not darken the mean.
                coarse.weight[i] = std::min(1.0f, weight);
            }
        // Appending may move the levels in memory and leave the reference fine dangling, so it
        // comes last in the round.
        levels.push_back(std::move(coarse));
    }
    // Runs from the second coarsest level down to the full picture. The order matters: each level
    // must be complete before the next finer one reads it.
    for (size_t k = levels.size() - 1; k-- > 0;) {
        Level& fine = levels[k];
        const Level& coarse = levels[k + 1];
        for (int y = 0; y < fine.height; ++y)
            for (int x = 0; x < fine.width; ++x) {
                const size_t i = size_t(y) * size_t(fine.width) + size_t(x);
                if (fine.weight[i] >= 1.0f)
                    continue;
                // Bilinear from the coarser level, whose pixel centres lie at 2x + 0.5.
                const float cx = std::clamp((x - 0.5f) / 2.0f, 0.0f, float(coarse.width - 1));
                const float cy = std::clamp((y - 0.5f) / 2.0f, 0.0f, float(coarse.height - 1));
                // The position is clamped to zero or more, so the cast rounds down. For x = 3 it
                // is 1.25, which takes 0.75 of coarse pixel 1 and 0.25 of pixel 2.
                const int x0 = int(cx);
                const int y0 = int(cy);
                const int x1 = std::min(coarse.width - 1, x0 + 1);
                const int y1 = std::min(coarse.height - 1, y0 + 1);
                const float ax = cx - x0;
                const float ay = cy - y0;
                const auto c = [&](int xx, int yy, int ch) {
                    return coarse
                        .colour[3 * (size_t(yy) * size_t(coarse.width) + size_t(xx)) + size_t(ch)];
                };
                const float own = fine.weight[i];
                for (int ch = 0; ch < 3; ++ch) {
                    const float up = (1 - ay) * ((1 - ax) * c(x0, y0, ch) + ax * c(x1, y0, ch)) +
                                     ay * ((1 - ax) * c(x0, y1, ch) + ax * c(x1, y1, ch));
                    // Hole pixels have weight 0 at full size, so their colour comes wholly from
                    // the coarser level.
                    fine.colour[3 * i + ch] = own * fine.colour[3 * i + ch] + (1 - own) * up;
                }
                fine.weight[i] = 1.0f;
            }
    }
    const Level& smooth = levels[0];

    // The grain of the filling: each filled pixel less the mean of the filled pixels round it.
    const int r = std::max(1, grainRadius);
    // The radius is at least 1, since with 0 the mean would be the pixel itself and no grain would
    // be left.
    std::vector<float> mean(size_t(w) * size_t(h) * 3, 0.0f);
    {
        // Box sums over the hole's pixels, by a summed-area table.
        std::vector<double> table(size_t(w + 1) * size_t(h + 1) * 4, 0.0);
        // The extra first row and column stay zero, so windows touching the border need no special
        // case. Entry (x, y) sums the pixels left of x and above y; its fourth channel counts hole
        // pixels.
        const auto t = [w](int x, int y, int c) {
            return (size_t(y) * size_t(w + 1) + size_t(x)) * 4 + size_t(c);
        };
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const bool in = hole(x, y);
                const double v[4] = {in ? double(qRed(line[x])) : 0.0,
                                     in ? double(qGreen(line[x])) : 0.0,
                                     in ? double(qBlue(line[x])) : 0.0, in ? 1.0 : 0.0};
                for (int c = 0; c < 4; ++c)
                    table[t(x + 1, y + 1, c)] =
                        v[c] + table[t(x, y + 1, c)] + table[t(x + 1, y, c)] - table[t(x, y, c)];
            }
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!hole(x, y))
                    continue;
                // x1 and y1 lie one past the window: with r = 5, x = 20 gives 15 and 26, eleven
                // columns.
                const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
                const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
                const auto box = [&](int c) {
                    return table[t(x1, y1, c)] - table[t(x0, y1, c)] - table[t(x1, y0, c)] +
                           table[t(x0, y0, c)];
                };
                // Dividing by the hole pixels in the window, not by its area, keeps colours beside
                // the hole from shifting the mean.
                const double count = std::max(1.0, box(3));
                for (int c = 0; c < 3; ++c)
                    mean[3 * at(x, y) + size_t(c)] = float(box(c) / count);
            }
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!hole(x, y))
                continue;
            const size_t i = at(x, y);
            const int v[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            int out[3];
            // Grain is the pixel less its local mean: 120 with a mean of 110, over a smooth value
            // of 150, gives 160. Grain on very light or dark ground can pass the ends of the
            // range, hence the clamp.
            for (int c = 0; c < 3; ++c)
                out[c] = std::clamp(int(std::lround(smooth.colour[3 * i + size_t(c)] + v[c] -
                                                    mean[3 * i + size_t(c)])),
                                    0, 255);
            line[x] = qRgb(out[0], out[1], out[2]);
        }
    }
}
