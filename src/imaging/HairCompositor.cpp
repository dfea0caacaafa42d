#include "HairCompositor.h"

#include "PixelOps.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace HairCompositor {

QImage FlattenOnWhite(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return picture;
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

QRgb TransparentColor(const QImage& thresholded)
{
    if (thresholded.width() > 5 && thresholded.height() > 5)
        return thresholded.pixel(5, 5) | 0xFF000000u;
    return qRgb(255, 255, 255);
}

QImage SoftEdgeAlpha(const QImage& original, const QImage& thresholded, QRgb transparent)
{
    if (thresholded.format() != QImage::Format_RGB32)
        return {};
    const int width = thresholded.width();
    const int height = thresholded.height();
    const bool haveOriginal =
        original.size() == thresholded.size() && original.format() == QImage::Format_RGB32;
    const QRgb key = transparent & RGB_MASK;
    auto isHair = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(thresholded.constScanLine(y))[x] & RGB_MASK) != key;
    };
    auto lightness = [&](int x, int y) {
        const QRgb c = reinterpret_cast<const QRgb*>(original.constScanLine(y))[x];
        return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000.0;
    };

    constexpr int kReach = 2;
    constexpr double kFade = 2.2;
    QImage alpha(width, height, QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar* out = alpha.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (isHair(x, y)) {
                out[x] = 255;
                continue;
            }
            // A left-out pixel near the hair: how near, and how light the photograph's hair
            // is next to it.
            double nearest = kFade;
            double hairSum = 0;
            int hairCount = 0;
            for (int dy = -kReach; dy <= kReach; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= height)
                    continue;
                for (int dx = -kReach; dx <= kReach; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= width || !isHair(xx, yy))
                        continue;
                    nearest = std::min(nearest, std::sqrt(double(dx * dx + dy * dy)));
                    if (haveOriginal) {
                        hairSum += lightness(xx, yy);
                        ++hairCount;
                    }
                }
            }
            double cover = 1.0 - nearest / kFade;
            if (hairCount > 0 && nearest < kFade) {
                // The photograph's own antialiasing, which the threshold turned white: a pixel
                // halfway between the hair and white is half hair.
                const double hair = hairSum / hairCount;
                if (hair < 254.0)
                    cover = std::max(
                        cover, std::clamp((255.0 - lightness(x, y)) / (255.0 - hair), 0.0, 1.0));
            }
            out[x] = uchar(std::clamp(std::lround(255.0 * cover), 0L, 254L));
        }
    }
    return alpha;
}

QImage MaskKeyed(const QImage& picture, QRgb transparent, const QImage& edgeAlpha)
{
    if (picture.isNull())
        return picture;
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    // The colours are read from the picture itself where its pixels are those of the drawn
    // picture but for the alpha byte, which is ignored; otherwise from a converted copy.
    const QImage source =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
            ? picture
            : masked.copy();
    const QImage alphaPicture = edgeAlpha.isNull() || edgeAlpha.size() != picture.size()
                                    ? QImage()
                                    : edgeAlpha.convertToFormat(QImage::Format_Alpha8);
    const QRgb opaqueKey = transparent | 0xFF000000u;
    const int width = masked.width();
    const int height = masked.height();
    if (alphaPicture.isNull()) {
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = (in[x] | 0xFF000000u) == opaqueKey ? 0 : line[x];
        }
        return masked;
    }
    auto isKey = [&](int x, int y) {
        return (reinterpret_cast<const QRgb*>(source.constScanLine(y))[x] | 0xFF000000u) ==
               opaqueKey;
    };
    // A left-out pixel that the edge alpha fades in takes the colour of the picture beside it:
    // the pixels that are not left out two around, the nearer weighing more. With none of
    // them (a pale tint can turn a whole stretch of hair into the left-out colour) it stays
    // left out, as it is without the edge alpha.
    auto colourBeside = [&](int x, int y) -> std::optional<QRgb> {
        double red = 0, green = 0, blue = 0, weight = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int xx = x + dx;
                const int yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= width || yy >= height || isKey(xx, yy))
                    continue;
                const QRgb c = reinterpret_cast<const QRgb*>(source.constScanLine(yy))[xx];
                const double w = 1.0 / (dx * dx + dy * dy);
                red += w * qRed(c);
                green += w * qGreen(c);
                blue += w * qBlue(c);
                weight += w;
            }
        if (weight == 0)
            return std::nullopt;
        return qRgb(int(std::lround(red / weight)), int(std::lround(green / weight)),
                    int(std::lround(blue / weight))) &
               RGB_MASK;
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const uchar* alpha = alphaPicture.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if ((in[x] | 0xFF000000u) == opaqueKey) {
                const std::optional<QRgb> beside =
                    alpha[x] > 0 ? colourBeside(x, y) : std::optional<QRgb>();
                line[x] = beside ? *beside | (QRgb(alpha[x]) << 24) : 0;
            } else {
                line[x] = (line[x] & RGB_MASK) | (QRgb(alpha[x]) << 24);
            }
        }
    }
    return masked;
}

namespace {

// A plane of floats the size of a picture, for the natural look's filtering.
struct Plane
{
    int width = 0;
    int height = 0;
    std::vector<float> v;

    Plane(int w, int h, float fill = 0.0f) : width(w), height(h), v(size_t(w) * h, fill) {}
    float& at(int x, int y) { return v[size_t(y) * width + x]; }
    float at(int x, int y) const { return v[size_t(y) * width + x]; }
    // Outside the plane: the nearest pixel inside.
    float clamped(int x, int y) const
    {
        return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
};

// A separable Gaussian blur; sigma below a third of a pixel leaves the plane as it is.
Plane blurred(const Plane& in, double sigma)
{
    if (sigma < 0.33)
        return in;
    const int radius = std::max(1, int(std::ceil(sigma * 3.0)));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
        sum += kernel[size_t(i + radius)];
    }
    for (float& k : kernel)
        k /= sum;
    Plane across(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i)
                acc += kernel[size_t(i + radius)] * in.clamped(x + i, y);
            across.at(x, y) = acc;
        }
    Plane out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i)
                acc += kernel[size_t(i + radius)] * across.clamped(x, y + i);
            out.at(x, y) = acc;
        }
    return out;
}

// The largest (or, with Smallest, the smallest) value within Radius pixels across and down.
Plane extreme(const Plane& in, int radius, bool smallest)
{
    auto pick = [smallest](float a, float b) { return smallest ? std::min(a, b) : std::max(a, b); };
    Plane across(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float m = in.at(x, y);
            for (int i = -radius; i <= radius; ++i)
                m = pick(m, in.clamped(x + i, y));
            across.at(x, y) = m;
        }
    Plane out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float m = across.at(x, y);
            for (int i = -radius; i <= radius; ++i)
                m = pick(m, across.clamped(x, y + i));
            out.at(x, y) = m;
        }
    return out;
}

float luma(QRgb c)
{
    return 0.299f * qRed(c) + 0.587f * qGreen(c) + 0.114f * qBlue(c);
}

// A repeatable grain value in -1..1 for a pixel (a hash, so the same hairstyle always gets
// the same grain).
float grainAt(int x, int y)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Sum of two uniform values: a rounder distribution than one.
    const float a = float(h & 0xFFFF) / 65535.0f;
    const float b = float(h >> 16) / 65535.0f;
    return a + b - 1.0f;
}

// Pixels nearer the transparent colour than this are background (JPEG ringing, paper grain).
constexpr float kBackgroundReach = 10.0f;
// ... and pixels this far from it are hair through and through, as in the keyed look, where
// every channel of 180 or less stays.
constexpr float kBodyReach = 255.0f - kThreshold;

} // namespace

FaceLook MeasureFace(const QImage& face)
{
    FaceLook look;
    if (face.isNull() || face.width() < 16 || face.height() < 16)
        return look;
    const QImage picture = face.convertToFormat(QImage::Format_RGB32);
    // The middle of the face: cheeks, nose and mouth on every face the program makes.
    const QRect area(picture.width() * 3 / 10, picture.height() * 4 / 10, picture.width() * 4 / 10,
                     picture.height() * 3 / 10);
    Plane l(area.width(), area.height());
    for (int y = 0; y < area.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(area.top() + y));
        for (int x = 0; x < area.width(); ++x)
            l.at(x, y) = luma(line[area.left() + x]);
    }
    double sum = 0;
    for (float v : l.v)
        sum += v;
    const double mean = sum / double(l.v.size());
    // Skin of a well-lit portrait is about 170; the hair follows the face's exposure, gently.
    look.brightness = std::clamp(std::sqrt(std::max(mean, 1.0) / 170.0), 0.78, 1.12);

    // Fine detail, block by block: what a small blur takes away. The blocks of plain skin tell
    // the grain; the blocks with the most detail (an eye, the lips, a nostril) how sharp the
    // face is.
    const Plane smooth = blurred(l, 1.0);
    constexpr int kBlock = 8;
    std::vector<double> blocks;
    for (int by = 0; by + kBlock <= l.height; by += kBlock)
        for (int bx = 0; bx + kBlock <= l.width; bx += kBlock) {
            double e = 0;
            for (int y = by; y < by + kBlock; ++y)
                for (int x = bx; x < bx + kBlock; ++x)
                    e += std::abs(l.at(x, y) - smooth.at(x, y));
            blocks.push_back(e / (kBlock * kBlock));
        }
    if (blocks.size() < 4)
        return look;
    std::sort(blocks.begin(), blocks.end());
    const double plain = blocks[blocks.size() / 5];
    const double detailed = blocks[blocks.size() * 9 / 10];
    // A mean absolute value of noise is about 0.8 of its standard deviation; a small blur
    // takes away about two thirds of it.
    look.grain = std::clamp(plain * 1.25 / 0.65 - 0.5, 0.0, 6.0);
    // A portrait as sharp as the model faces has detailed blocks of 7 to 10; halved and enlarged
    // again, about 4 to 5; quartered, about 2.
    look.softness = std::clamp((6.0 - detailed) * 0.33, 0.0, 1.2);
    return look;
}

NaturalLayers PrepareNatural(const QImage& asRead, const FaceLook& face)
{
    NaturalLayers layers;
    const QImage picture = FlattenOnWhite(asRead).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return layers;
    // The background: the colour of pixel (5, 5) as read (the threshold would make a pale
    // background of a user's own style another colour than it is).
    const QRgb transparent =
        picture.width() > 5 && picture.height() > 5 ? picture.pixel(5, 5) : qRgb(255, 255, 255);
    const int width = picture.width();
    const int height = picture.height();
    const int keyR = qRed(transparent), keyG = qGreen(transparent), keyB = qBlue(transparent);
    const float keyLuma = luma(transparent);

    // How far each pixel is from the transparent colour, and its lightness.
    Plane distance(width, height);
    Plane shade(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = line[x];
            distance.at(x, y) = float(std::max(
                {std::abs(qRed(c) - keyR), std::abs(qGreen(c) - keyG), std::abs(qBlue(c) - keyB)}));
            shade.at(x, y) = luma(c);
        }
    }
    // A pixel at the hair's edge is part hair, part background: its share of hair is how far it
    // has come from the background towards the hair beside it, as the hair there typically is
    // (the darkest strand nearby would make every edge pixel too thin, and its lightness, with
    // the background taken out, too dark: a dark rim).
    Plane typicalHair(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            int count = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const float n = distance.clamped(x + dx, y + dy);
                    if (n >= kBodyReach) {
                        sum += n;
                        ++count;
                    }
                }
            typicalHair.at(x, y) = count ? sum / float(count) : kBodyReach;
        }
    const Plane thinnest = extreme(distance, 1, true);
    Plane alpha(width, height);
    Plane own(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float d = distance.at(x, y);
            float a;
            if (d >= kBodyReach && thinnest.at(x, y) >= kBodyReach * 0.5f)
                a = 1.0f;
            else
                a = std::clamp((d - kBackgroundReach) /
                                   (std::max(typicalHair.at(x, y), kBodyReach) - kBackgroundReach),
                               0.0f, 1.0f);
            alpha.at(x, y) = a;
            // The hair's own lightness, with the background's share taken out.
            own.at(x, y) = a > 0.02f
                               ? std::clamp(keyLuma - (keyLuma - shade.at(x, y)) / a, 0.0f, 200.0f)
                               : 0.0f;
        }

    // A faint edge pixel tells little of its hair's lightness (a few levels of the picture's
    // noise make it black or white): the fainter it is, the more it takes the lightness of the
    // hair around it.
    Plane weighted(width, height);
    for (size_t i = 0; i < weighted.v.size(); ++i)
        weighted.v[i] = own.v[i] * alpha.v[i];
    {
        const Plane around = blurred(weighted, 2.0);
        const Plane aroundAlpha = blurred(alpha, 2.0);
        for (size_t i = 0; i < own.v.size(); ++i) {
            const float a = alpha.v[i];
            const float local = aroundAlpha.v[i] > 0.01f ? around.v[i] / aroundAlpha.v[i] : 0.0f;
            own.v[i] = a * own.v[i] + (1.0f - a) * local;
            weighted.v[i] = own.v[i] * a;
        }
    }
    // As soft as the face: alpha and lightness blurred alike (the lightness weighted by the
    // alpha, so the background's nothing does not darken the edges).
    if (face.softness >= 0.33) {
        alpha = blurred(alpha, face.softness);
        weighted = blurred(weighted, face.softness);
    }
    double lightSum = 0, lightWeight = 0;
    for (size_t i = 0; i < alpha.v.size(); ++i) {
        const float a = alpha.v[i];
        own.v[i] = a > 0.004f ? weighted.v[i] / a : 0.0f;
        if (a >= 0.5f) {
            lightSum += own.v[i] * a;
            lightWeight += a;
        }
    }
    layers.meanLightness = lightWeight > 0 ? std::max(lightSum / lightWeight, 8.0) : 128.0;
    layers.brightness = face.brightness;

    // The shadow the hair casts: the light comes from above and a little from the left, so it
    // falls a little down and right, softly. Only on the face under the hair: a pixel with
    // hair above it and hair to both sides of it in its row, never the background beside the
    // head.
    std::vector<char> hairAbove(size_t(width) * height, 0);
    for (int x = 0; x < width; ++x) {
        bool seen = false;
        for (int y = 0; y < height; ++y) {
            seen = seen || alpha.at(x, y) >= 0.5f;
            hairAbove[size_t(y) * width + x] = seen;
        }
    }
    Plane under(width, height);
    for (int y = 0; y < height; ++y) {
        int first = width, last = -1;
        for (int x = 0; x < width; ++x)
            if (alpha.at(x, y) >= 0.5f) {
                first = std::min(first, x);
                last = x;
            }
        for (int x = first + 1; x < last; ++x)
            under.at(x, y) = hairAbove[size_t(y) * width + x] ? 1.0f : 0.0f;
    }
    under = blurred(under, 1.5);
    Plane cast(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cast.at(x, y) = alpha.clamped(x - 1, y - 3);
    cast = blurred(cast, 2.2);

    layers.alpha = QImage(width, height, QImage::Format_Alpha8);
    layers.lightness = QImage(width, height, QImage::Format_Grayscale8);
    layers.shadow = QImage(width, height, QImage::Format_Alpha8);
    constexpr float kShadowStrength = 0.42f;
    for (int y = 0; y < height; ++y) {
        uchar* a = layers.alpha.scanLine(y);
        uchar* l = layers.lightness.scanLine(y);
        uchar* s = layers.shadow.scanLine(y);
        for (int x = 0; x < width; ++x) {
            a[x] = uchar(std::lround(alpha.at(x, y) * 255.0f));
            // The photograph's grain on the hair too.
            const float grain = face.grain > 0 ? float(face.grain) * 1.7f * grainAt(x, y) : 0.0f;
            l[x] = uchar(std::clamp(std::lround(own.at(x, y) + grain), 0L, 255L));
            s[x] = uchar(std::lround(
                std::clamp(cast.at(x, y) * under.at(x, y) * kShadowStrength, 0.0f, 1.0f) * 255.0f));
        }
    }
    return layers;
}

namespace {

// One channel of the hair's colour: Pick is its middle tone; T is the stored lightness over
// the style's mean (below 1 in shadow, above in highlights).
float shadeChannel(float pick, float t)
{
    // Even black hair has a little colour in it, and its highlights show.
    const float base = 14.0f + pick * (241.0f / 255.0f);
    const float tt = std::max(0.0f, t);
    if (tt <= 1.0f) {
        // Light hair keeps more of its colour in the shadows than dark hair does; and light
        // passed through more hair is deeper in colour, so the weaker channels fall faster
        // (blond shadows go golden brown, not olive).
        const float gamma = 1.25f - 0.5f * base / 255.0f;
        return base * std::pow(tt, gamma) * std::pow(base / 255.0f, (1.0f - tt) * 0.7f);
    }
    return base + (255.0f - base) * (1.0f - 1.0f / tt) * 0.72f;
}

} // namespace

QImage TintNatural(const NaturalLayers& layers, int red, int green, int blue)
{
    if (layers.isNull())
        return {};
    // The colour of every stored lightness, once per tint.
    std::array<QRgb, 256> colour{};
    const float picks[3] = {float(std::clamp(red, 0, 255)), float(std::clamp(green, 0, 255)),
                            float(std::clamp(blue, 0, 255))};
    const float bright = float(layers.brightness);
    for (int l = 0; l < 256; ++l) {
        const float t = float(l) / float(layers.meanLightness);
        int c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = int(std::clamp(std::lround(shadeChannel(picks[i], t) * bright), 0L, 255L));
        colour[size_t(l)] = qRgb(c[0], c[1], c[2]);
    }
    // The shadow's colour: a deep warm brown, as skin in shade is.
    constexpr int kShadowR = 34, kShadowG = 20, kShadowB = 14;
    const int width = layers.alpha.width();
    const int height = layers.alpha.height();
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const uchar* a = layers.alpha.constScanLine(y);
        const uchar* l = layers.lightness.constScanLine(y);
        const uchar* s = layers.shadow.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int ha = a[x];
            // Hair over its shadow, premultiplied: the shadow shows where the hair does not.
            const int sa = s[x] * (255 - ha) / 255;
            const QRgb c = colour[l[x]];
            const int r = (qRed(c) * ha + kShadowR * sa + 127) / 255;
            const int g = (qGreen(c) * ha + kShadowG * sa + 127) / 255;
            const int b = (qBlue(c) * ha + kShadowB * sa + 127) / 255;
            line[x] = qRgba(r, g, b, std::min(255, ha + sa));
        }
    }
    return out;
}

QImage DrawnHair(const QImage& asRead, const Look& look)
{
    if (asRead.isNull())
        return {};
    const QImage flat = FlattenOnWhite(asRead);
    QImage thresholded = flat;
    const bool processable = flat.format() == QImage::Format_RGB32;
    if (processable)
        PixelOps::threshold(thresholded, kThreshold);
    const QRgb key = TransparentColor(thresholded);
    if (look.mode == Mode::Natural && processable)
        return TintNatural(PrepareNatural(flat, look.face), look.red, look.green, look.blue);
    QImage tinted = thresholded;
    if (processable)
        PixelOps::addRgb(tinted, look.red, look.green, look.blue);
    const QImage edge = look.mode == Mode::SoftEdges && processable
                            ? SoftEdgeAlpha(flat, thresholded, key)
                            : QImage();
    return MaskKeyed(tinted, key, edge);
}

void LayHair(QPainter& painter, const QRectF& target, const QImage& drawn, bool smooth)
{
    if (drawn.isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(target, drawn);
    painter.restore();
}

QImage ComposeHair(const QImage& face, const QImage& drawn, const QRectF& placement, bool smooth)
{
    QImage result = face.convertToFormat(QImage::Format_RGB32);
    if (result.isNull() || drawn.isNull() || placement.isEmpty())
        return result;
    QPainter painter(&result);
    LayHair(painter, placement, drawn, smooth);
    painter.end();
    return result;
}

} // namespace HairCompositor
