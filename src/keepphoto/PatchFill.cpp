#include "PatchFill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr int kHalf = 4;          // patches of 9 x 9 pixels
constexpr int kRandomTries = 120; // random source patches weighed for each place
constexpr float kDecay = 0.92f;   // how much less sure a filled pixel is than the patch it fills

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
    if (picture.isNull() || hole.width != picture.width() || hole.height != picture.height() ||
        source.width != hole.width || source.height != hole.height)
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const int w = picture.width();
    const int h = picture.height();
    const auto at = [w](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };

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
    if (usableList.empty())
        return;

    std::vector<QRgb*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[size_t(y)] = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Where each filled pixel was copied from, as an offset, for the coherent candidates.
    std::vector<int> offsetX(known.size(), 0), offsetY(known.size(), 0);

    const auto patchSureness = [&](int cx, int cy) {
        float sum = 0;
        int count = 0;
        for (int y = std::max(0, cy - kHalf); y <= std::min(h - 1, cy + kHalf); ++y)
            for (int x = std::max(0, cx - kHalf); x <= std::min(w - 1, cx + kHalf); ++x, ++count)
                sum += sureness[at(x, y)];
        return count ? sum / count : 0.0f;
    };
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

    struct Placed
    {
        int px, py, qx, qy;
    };
    std::vector<Placed> placed;
    while (!front.empty() && missing > 0) {
        const Place place = front.top();
        front.pop();
        if (known[at(place.x, place.y)])
            continue;
        const float now = patchSureness(place.x, place.y);
        if (now > place.priority + 1e-4f) {
            front.push({now, place.x, place.y});
            continue;
        }
        const int px = place.x;
        const int py = place.y;

        long best = std::numeric_limits<long>::max();
        int bestX = -1, bestY = -1;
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
                if (x < 0 || y < 0 || x >= w || y >= h || !known[at(x, y)] || hole(x, y) == 0)
                    continue;
                weigh(px + offsetX[at(x, y)], py + offsetY[at(x, y)]);
            }
        // And a few at random near the place, then anywhere when none nearby will do.
        std::uniform_int_distribution<int> dx(-searchRadius, searchRadius);
        for (int t = 0; t < kRandomTries; ++t)
            weigh(px + dx(random), py + dx(random));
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
        const float sure = now * kDecay;
        for (int dy = -kHalf; dy <= kHalf; ++dy) {
            const int y = py + dy;
            if (y < 0 || y >= h)
                continue;
            for (int dx2 = -kHalf; dx2 <= kHalf; ++dx2) {
                const int x = px + dx2;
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
            if (weight[i] <= 0)
                continue;
            rows[size_t(y)][x] = qRgb(int(std::lround(sum[3 * i] / weight[i])),
                                      int(std::lround(sum[3 * i + 1] / weight[i])),
                                      int(std::lround(sum[3 * i + 2] / weight[i])));
        }
}
