#include "MakeupKit.h"

#include "FaceRegions.h"
#include "KitAreas.h"
#include "KitColour.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

// The kit on one face: the areas that depend on the picture too (the lips less the mouth
// opening, the irises, the skin, the teeth), and the blending of each step into the picture.
// The areas from the landmarks alone are drawn in KitAreas.cpp.

using namespace KitAreas;
using namespace KitColour;

MakeupKit::MakeupKit(const FacePoints& points, QSize pictureSize)
    : m_points(points), m_size(pictureSize)
{
}

QImage MakeupKit::area(const KitStepSettings& settings, const QImage& picture) const
{
    if (isNull())
        return {};
    if (settings.Step == KitStep::Lipstick || settings.Step == KitStep::LipLiner ||
        settings.Step == KitStep::EyeColour || settings.Step == KitStep::Foundation)
        return picture.size() == m_size ? pictureArea(settings.Step, picture).Mask
                                        : emptyMask(m_size);
    if (settings.Step != KitStep::Teeth)
        return landmarkArea(areaIndex(settings));
    QImage result = emptyMask(m_size);
    teethArea(picture, [&](int x, int y, int weight) { result.scanLine(y)[x] = uchar(weight); });
    return result;
}

// Teeth are told from the lips around them by the lips' own colour, measured on this face:
// the median lightness and redness (red less green) of the lip pixels between the inner and
// outer lip lines. A tooth is lighter than the lips and far less red: teeth are white to
// yellowish, so their red and green are nearly equal, while lips (and gums, and lipstick) are
// red well above green whatever their lightness. A pixel counts fully when it is at least 30
// levels lighter than the lips and has under 35% of their redness, not at all when it is under
// 10 levels lighter or has over 60% of it, and in between partly, so the whitening has no hard
// edge. Dark pixels (the mouth behind the teeth, the gap of a closed mouth) never count.
template <typename F> void MakeupKit::teethArea(const QImage& picture, F visit) const
{
    if (picture.size() != m_size || picture.depth() != 32)
        return;
    const QImage inside = landmarkArea(kTeethInside);
    const QRect box = m_bounds[kTeethInside];
    if (box.isEmpty())
        return;
    const QImage lips = landmarkArea(kTeethLips);
    const QRect lipBox = m_bounds[kTeethLips];
    std::array<int, 256> lightness{}, redness{};
    int count = 0;
    for (int y = lipBox.top(); y <= lipBox.bottom() && !lipBox.isEmpty(); ++y) {
        const uchar* m = lips.constScanLine(y);
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = lipBox.left(); x <= lipBox.right(); ++x)
            if (m[x]) {
                const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
                ++lightness[size_t(lightnessOf(r, g, b))];
                ++redness[size_t(std::clamp(r - g, 0, 255))];
                ++count;
            }
    }
    // Without lips to measure, those of a typical face.
    const int lipLightness = count ? median(lightness, count) : 120;
    const int lipRedness = std::max(30, count ? median(redness, count) : 60);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* m = inside.constScanLine(y);
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!m[x])
                continue;
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            const int l = lightnessOf(r, g, b);
            if (l < 80)
                continue;
            const double light = smoothstep(lipLightness + 10, lipLightness + 30, l);
            const double white = 1 - smoothstep(0.35 * lipRedness, 0.6 * lipRedness, r - g);
            const int weight = int(std::lround(light * white * m[x]));
            if (weight > 0)
                visit(x, y, weight);
        }
    }
}

void MakeupKit::apply(QImage& picture, const KitStepSettings& settings) const
{
    if (isNull() || picture.size() != m_size || settings.Intensity <= 0)
        return;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    const std::array<QRgb, 256> table = targetTable(settings.Step, settings.Colour);
    // Weight in 1/256ths: area (0..255) x intensity (0..100) x the step's strength.
    const int strength = int(std::lround(blendOf(settings.Step).strength * 256));
    const int intensity = std::min(settings.Intensity, 100);
    auto mix = [&](QRgb& pixel, int area) {
        const int w = (area * intensity * strength + 12750) / 25500;
        if (w <= 0)
            return;
        const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
        const QRgb t = table[size_t(lightnessOf(r, g, b))];
        pixel = (pixel & 0xff000000u) | (uint((r * (256 - w) + qRed(t) * w + 128) >> 8) << 16) |
                (uint((g * (256 - w) + qGreen(t) * w + 128) >> 8) << 8) |
                uint((b * (256 - w) + qBlue(t) * w + 128) >> 8);
    };
    if (settings.Step == KitStep::Foundation) {
        applyFoundation(picture, settings);
        return;
    }
    if (settings.Step == KitStep::Lipstick || settings.Step == KitStep::LipLiner ||
        settings.Step == KitStep::EyeColour) {
        const PictureArea& area = pictureArea(settings.Step, picture);
        const QRect box = area.Bounds;
        const bool matte =
            settings.Step == KitStep::Lipstick && settings.Finish == LipFinish::Matte;
        const bool gloss =
            settings.Step == KitStep::Lipstick && settings.Finish == LipFinish::Gloss;
        const int shine = area.Shine;
        for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
            const uchar* m = area.Mask.constScanLine(y);
            QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = box.left(); x <= box.right(); ++x) {
                if (!m[x])
                    continue;
                const int l = lightnessOf(qRed(row[x]), qGreen(row[x]), qBlue(row[x]));
                mix(row[x], m[x]);
                if (!matte && !gloss)
                    continue;
                // The finish follows the lips' own light: matte tones their shine down, gloss
                // lays a wet highlight where they already catch the light.
                const double w = m[x] / 255.0 * intensity / 100.0;
                const double lit = smoothstep(shine - 18, shine + 12, l);
                const double amount = gloss ? 0.55 * lit * w : -0.18 * lit * w;
                auto lift = [&](int v) {
                    return std::clamp(int(std::lround(v + (gloss ? (255 - v) : v) * amount)), 0,
                                      255);
                };
                row[x] = (row[x] & 0xff000000u) |
                         qRgb(lift(qRed(row[x])), lift(qGreen(row[x])), lift(qBlue(row[x])));
            }
        }
        return;
    }
    if (settings.Step == KitStep::Teeth) {
        // Each pixel is judged before it is painted, and only by its own colour and that of
        // the lips, which the step never changes: measuring and painting go in one pass.
        picture.bits(); // detached before the rows are read
        teethArea(picture, [&](int x, int y, int weight) {
            mix(reinterpret_cast<QRgb*>(picture.scanLine(y))[x], weight);
        });
        return;
    }
    const int index = areaIndex(settings);
    const QImage area = landmarkArea(index);
    const QRect box = m_bounds[size_t(index)];
    for (int y = box.top(); y <= box.bottom() && !box.isEmpty(); ++y) {
        const uchar* m = area.constScanLine(y);
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x)
            if (m[x])
                mix(row[x], m[x]);
    }
}

void MakeupKit::apply(QImage& picture, const KitLook& look) const
{
    for (const KitStepSettings& step : look.Steps)
        apply(picture, step);
}

const MakeupKit::PictureArea& MakeupKit::pictureArea(KitStep step, const QImage& picture) const
{
    PictureArea& area = m_pictureAreas[size_t(step)];
    const FacePoints& p = m_points;
    const double mouthWidth = std::max(1.0, QLineF(p[48], p[54]).length());
    const QPolygonF face = faceWithForehead(p);
    QRect box;
    switch (step) {
    case KitStep::Lipstick:
    case KitStep::LipLiner:
        box = boxOf(outline(p, 48, 59), 0.15 * mouthWidth + 3, m_size);
        break;
    case KitStep::EyeColour:
        box = boxOf(outline(p, 36, 41), 3, m_size) | boxOf(outline(p, 42, 47), 3, m_size);
        break;
    default:
        box = boxOf(face, 1, m_size);
        break;
    }
    const quint64 key = hashOf(picture, box) ^ (quint64(step) << 56);
    if (!area.Mask.isNull() && area.Key == key)
        return area;
    area = PictureArea();
    area.Key = key;
    area.Mask = emptyMask(m_size);
    QImage& mask = area.Mask;

    if (step == KitStep::Lipstick || step == KitStep::LipLiner) {
        // The lips as the picture shows them: the outer line on the lips' edge, less the mouth
        // opening with its teeth.
        const QPolygonF lips = ProposeLips(picture, p);
        const QPolygonF outer = lips.mid(0, kLipOuterPoints);
        const QPolygonF opening = lips.mid(kLipOuterPoints + 1, lips.size() - kLipOuterPoints - 2);
        const double band = std::max(0.8, 0.025 * mouthWidth);
        std::array<int, 256> histogram{};
        int count = 0;
        fill(mask, boxOf(outer, 1, m_size), [&](QPointF q) {
            // Soft along the outer edge; the opening's outline lies a little beyond its teeth, so
            // a pixel whose middle is in the opening is kept out whole.
            if (opening.containsPoint(q, Qt::OddEvenFill))
                return 0.0;
            const double c =
                covered(q, [&](QPointF s) { return outer.containsPoint(s, Qt::OddEvenFill); });
            if (c <= 0)
                return 0.0;
            if (c >= 1) {
                const QRgb px = picture.pixel(int(q.x()), int(q.y()));
                ++histogram[size_t(lightnessOf(qRed(px), qGreen(px), qBlue(px)))];
                ++count;
            }
            if (step == KitStep::Lipstick)
                return c;
            // The liner: a fine line just inside the outer edge.
            double d = 1e9;
            for (qsizetype i = 0; i < outer.size(); ++i)
                d = std::min(d, segmentDistance(q, outer[i], outer[(i + 1) % outer.size()]));
            return c * (1 - smoothstep(0.6 * band, 1.3 * band, d));
        });
        // Where these lips catch the light: their lightest sixth.
        int seen = 0;
        for (int i = 255; i >= 0 && count > 0; --i) {
            seen += histogram[size_t(i)];
            if (seen * 6 >= count) {
                area.Shine = i;
                break;
            }
        }
    } else if (step == KitStep::EyeColour) {
        for (int first : {36, 42}) {
            const std::optional<QPolygonF> iris = IrisRegion(picture, p, first);
            if (!iris)
                continue;
            // The iris's own pupil and catch-light keep their colour: the darkest and the
            // lightest of its pixels.
            std::vector<int> light;
            const QRect irisBox = boxOf(*iris, 1, m_size);
            for (int y = irisBox.top(); y <= irisBox.bottom(); ++y)
                for (int x = irisBox.left(); x <= irisBox.right(); ++x)
                    if (iris->containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
                        const QRgb px = picture.pixel(x, y);
                        light.push_back(lightnessOf(qRed(px), qGreen(px), qBlue(px)));
                    }
            if (light.empty())
                continue;
            std::sort(light.begin(), light.end());
            // The pupil is far darker than even the iris's dark flecks.
            const int pupil = std::min(light[light.size() / 6], light[light.size() / 2] * 55 / 100);
            const int glint = std::max(light[light.size() * 19 / 20], 190);
            fill(mask, irisBox, [&](QPointF q) {
                const double c =
                    covered(q, [&](QPointF s) { return iris->containsPoint(s, Qt::OddEvenFill); });
                if (c <= 0)
                    return 0.0;
                const QRgb px = picture.pixel(int(q.x()), int(q.y()));
                const int l = lightnessOf(qRed(px), qGreen(px), qBlue(px));
                return c * (1 - smoothstep(glint - 25, glint, l)) *
                       (0.15 + 0.85 * smoothstep(pupil, pupil + 12, l));
            });
        }
    } else {
        // Foundation: the skin of the face, told from hair, brows, glasses and the mouth by
        // the cheeks' own colour, away from the eyes, brows and lips.
        const double eyeWidth = std::max(1.0, QLineF(p[36], p[39]).length());
        const Eye eyes[2] = {eyeOf(p, true), eyeOf(p, false)};
        // The cheeks' colour: under the eyes, over the cheekbones.
        double sumL = 0, sumA = 0, sumB = 0;
        int n = 0;
        for (const QPointF& c : {(p[41] + p[31]) / 2, (p[46] + p[35]) / 2}) {
            const int r = std::max(2, int(0.25 * eyeWidth));
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QPoint at = (c + QPointF(dx, dy)).toPoint();
                    if (!QRect(QPoint(0, 0), m_size).contains(at))
                        continue;
                    const Lab lab = labOf(picture.pixel(at));
                    sumL += lab.L;
                    sumA += lab.a;
                    sumB += lab.b;
                    ++n;
                }
        }
        if (n == 0)
            return area;
        const Lab skin{sumL / n, sumA / n, sumB / n};
        const QPolygonF lips = outline(p, 48, 59);
        fill(mask, boxOf(face, 1, m_size), [&](QPointF q) {
            if (!face.containsPoint(q, Qt::OddEvenFill))
                return 0.0;
            const Lab lab = labOf(picture.pixel(int(q.x()), int(q.y())));
            const double chroma = std::hypot(lab.a - skin.a, lab.b - skin.b);
            double v = (1 - smoothstep(7, 15, chroma)) *
                       (1 - smoothstep(22, 38, std::abs(lab.L - skin.L)));
            if (v <= 0)
                return 0.0;
            for (const Eye& e : eyes) {
                v *= smoothstep(0.15 * eyeWidth, 0.35 * eyeWidth, distanceOutside(e.opening, q));
                double d = 1e9;
                for (size_t i = 0; i + 1 < e.brow.size(); ++i)
                    d = std::min(d, segmentDistance(e.local(q), e.brow[i], e.brow[i + 1]));
                v *= smoothstep(0.12 * eyeWidth, 0.3 * eyeWidth, d);
            }
            v *= smoothstep(0.5, 0.06 * mouthWidth + 1.5, distanceOutside(lips, q));
            return v;
        });
    }
    area.Bounds = nonZeroBox(mask);
    return area;
}

void MakeupKit::applyFoundation(QImage& picture, const KitStepSettings& settings) const
{
    const PictureArea& area = pictureArea(KitStep::Foundation, picture);
    const QRect box = area.Bounds;
    if (box.isEmpty())
        return;
    const double faceWidth = std::max(1.0, QLineF(m_points[0], m_points[16]).length());
    // Frequency separation: the fine detail (pores, fine hairs) is kept; the broad tone under it
    // is evened out towards the face's own broad tone and the foundation's colour; the middle,
    // where blemishes and blotches lie, is softened.
    const int margin = int(0.08 * faceWidth) + 2;
    const QRect work = box.adjusted(-margin, -margin, margin, margin).intersected(picture.rect());
    const int w = work.width(), h = work.height();
    std::array<std::vector<float>, 3> original, fine, broad, large;
    for (int c = 0; c < 3; ++c) {
        original[size_t(c)].resize(size_t(w) * h);
    }
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(work.top() + y));
        for (int x = 0; x < w; ++x) {
            const QRgb px = row[work.left() + x];
            original[0][size_t(y) * w + x] = float(qRed(px));
            original[1][size_t(y) * w + x] = float(qGreen(px));
            original[2][size_t(y) * w + x] = float(qBlue(px));
        }
    }
    const int fineRadius = std::max(1, int(std::lround(0.006 * faceWidth)));
    const int broadRadius = std::max(2, int(std::lround(0.04 * faceWidth)));
    // The face's form (the shade beside the nose, the roundness of the cheeks) lies at this
    // scale and above, and stays.
    const int largeRadius = std::max(4, int(std::lround(0.1 * faceWidth)));
    for (int c = 0; c < 3; ++c) {
        fine[size_t(c)] = original[size_t(c)];
        boxBlur(fine[size_t(c)], w, h, fineRadius);
        broad[size_t(c)] = original[size_t(c)];
        boxBlur(broad[size_t(c)], w, h, broadRadius);
        large[size_t(c)] = broad[size_t(c)];
        boxBlur(large[size_t(c)], w, h, largeRadius);
    }
    const Rgb tint{RedOf(settings.Colour) / 255.0, GreenOf(settings.Colour) / 255.0,
                   BlueOf(settings.Colour) / 255.0};
    const double weightAll =
        blendOf(KitStep::Foundation).strength * std::min(settings.Intensity, 100) / 100.0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const uchar* m = area.Mask.constScanLine(y);
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!m[x])
                continue;
            const size_t i = size_t(y - work.top()) * w + (x - work.left());
            const double weight = m[x] / 255.0 * weightAll;
            double out[3];
            // The broad tone, its blotches halved against the face's form, and the foundation's
            // colour at its lightness.
            double base[3];
            for (int c = 0; c < 3; ++c)
                base[c] = large[size_t(c)][i] + 0.5 * (broad[size_t(c)][i] - large[size_t(c)][i]);
            const double baseLight = (77 * base[0] + 151 * base[1] + 28 * base[2]) / 256 / 255.0;
            const Rgb tinted = withLightness(tint, baseLight);
            const double tintedC[3] = {tinted.r * 255, tinted.g * 255, tinted.b * 255};
            for (int c = 0; c < 3; ++c) {
                const double detail = original[size_t(c)][i] - fine[size_t(c)][i];
                const double middle = fine[size_t(c)][i] - broad[size_t(c)][i];
                const double even = 0.5 * base[c] + 0.5 * tintedC[c];
                // Blemishes sit in the middle band: softened, never erased.
                out[c] = even + 0.45 * middle + detail;
            }
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            auto mixTo = [&](int v, double t) {
                return std::clamp(int(std::lround(v + (t - v) * weight)), 0, 255);
            };
            row[x] =
                (row[x] & 0xff000000u) | qRgb(mixTo(r, out[0]), mixTo(g, out[1]), mixTo(b, out[2]));
        }
    }
}

SkinTone MakeupKit::skinTone(const QImage& picture) const
{
    SkinTone tone;
    if (isNull() || picture.size() != m_size)
        return tone;
    const QImage blushArea = landmarkArea(areaIndex(KitStepSettings{}));
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < m_size.height(); ++y) {
        const uchar* m = blushArea.constScanLine(y);
        for (int x = 0; x < m_size.width(); ++x)
            if (m[x] > 128) {
                const QRgb px = picture.pixel(x, y);
                r += qRed(px);
                g += qGreen(px);
                b += qBlue(px);
                ++n;
            }
    }
    if (n == 0)
        return tone;
    tone.Colour = qRgb(int(r / n), int(g / n), int(b / n));
    tone.Lightness = lightnessOf(qRed(tone.Colour), qGreen(tone.Colour), qBlue(tone.Colour));
    const Lab lab = labOf(tone.Colour);
    tone.Warm = std::atan2(lab.b, lab.a) * 180 / M_PI > 55;
    return tone;
}

void MakeupKit::prepare(const QImage& picture) const
{
    if (isNull() || picture.size() != m_size)
        return;
    const QImage rgb =
        picture.depth() == 32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < kKitStepCount; ++i) {
        KitStepSettings settings;
        settings.Step = KitStep(i);
        if (settings.Step == KitStep::Teeth)
            continue;
        if (settings.Step == KitStep::Eyeliner) {
            for (int variant = 0; variant < kVariants; ++variant)
                landmarkArea(int(KitStep::Eyeliner) * kVariants + variant);
            continue;
        }
        area(settings, rgb);
    }
    landmarkArea(kTeethInside);
    landmarkArea(kTeethLips);
}
