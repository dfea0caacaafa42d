#include "KeepPhoto.h"

#include "ForeheadRebuild.h"
#include "PatchFill.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Hair covering less than this stays photographed; at twice it the filling shows whole.
constexpr float kHairFloor = 0.03f;
// How many pixels round the hair go with it.
constexpr int kHoleWidening = 2;

// The face's measures from its landmarks, as the segmenter takes them.
struct Head
{
    double cx = 0, browY = 0, chinY = 0, faceW = 0, faceH = 0;
    double skullA = 0, skullB = 0;
    double templeY = 0; // the ends of the jaw line, level with the eyes
    QPolygonF jaw;      // the jaw line closed over the brows

    explicit Head(const FacePoints& p)
    {
        const auto pt = [&](int i) { return p[size_t(i)] + QPointF(0.5, 0.5); };
        for (int i = 17; i <= 26; ++i)
            browY += pt(i).y() / 10;
        chinY = pt(8).y();
        cx = (pt(0).x() + pt(16).x() + pt(27).x() + pt(8).x()) / 4;
        faceW = std::max(8.0, std::hypot(pt(16).x() - pt(0).x(), pt(16).y() - pt(0).y()));
        faceH = std::max(8.0, chinY - browY);
        skullA = faceW * 0.5;
        templeY = (pt(0).y() + pt(16).y()) / 2;
        skullB = faceH * 0.80;
        for (int i = 0; i <= 16; ++i)
            jaw << pt(i);
        for (int i = 26; i >= 17; --i)
            jaw << QPointF(pt(i).x(), pt(i).y() - 0.05 * faceH);
    }
    // The bare head above the brows, and down the temples to the eyes, where it meets the
    // jaw line: the skin there is rebuilt or carried on, so the head has no ledge at the brows.
    bool inSkull(double x, double y) const
    {
        const double dx = (x - cx) / skullA;
        if (y > browY) {
            if (y > templeY)
                return false;
            const double dy = (y - browY) / std::max(1.0, (templeY - browY) * 1.6);
            return dx * dx + dy * dy <= 1.0;
        }
        const double dy = (y - browY) / skullB;
        return dx * dx + dy * dy <= 1.0;
    }
};

QPolygonF cheek(const FacePoints& p, std::initializer_list<int> indices)
{
    QPolygonF polygon;
    for (int i : indices)
        polygon << p[size_t(i)] + QPointF(0.5, 0.5);
    return polygon;
}

// The mask widened by `reach` pixels every way (a square), rows first, then columns.
PixelMask Widened(const PixelMask& mask, int reach)
{
    PixelMask rows(QSize(mask.width, mask.height)), out(QSize(mask.width, mask.height));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask(x, y))
                for (int k = std::max(0, x - reach); k <= std::min(mask.width - 1, x + reach); ++k)
                    rows.set(k, y);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (rows(x, y))
                for (int k = std::max(0, y - reach); k <= std::min(mask.height - 1, y + reach); ++k)
                    out.set(x, k);
    return out;
}

// The eyes, the brows and the lips, each widened by `margin` pixels.
PixelMask FeatureMask(const FacePoints& p, QSize size, double margin)
{
    QPainterPath path;
    const auto outline = [&](int first, int last) {
        QPolygonF polygon;
        for (int i = first; i <= last; ++i)
            polygon << p[size_t(i)] + QPointF(0.5, 0.5);
        QPainterPathStroker stroker;
        stroker.setWidth(2 * margin);
        stroker.setJoinStyle(Qt::RoundJoin);
        stroker.setCapStyle(Qt::RoundCap);
        QPainterPath shape;
        shape.addPolygon(polygon);
        shape.closeSubpath();
        path.addPath(stroker.createStroke(shape).united(shape));
    };
    outline(17, 21);
    outline(22, 26);
    outline(36, 41);
    outline(42, 47);
    outline(48, 59);
    return RasterizeMask(path.simplified(), size);
}

float cover(const QImage& plane, int x, int y)
{
    return plane.constScanLine(y)[x] / 255.0f;
}

} // namespace

KeepPhotoResult KeepPhoto(const QImage& placedInput, const FacePoints& points,
                          const QImage& outside)
{
    KeepPhotoResult result;
    if (placedInput.isNull()) {
        result.Error = QStringLiteral("There is no photograph to keep.");
        return result;
    }
    const QImage placed = placedInput.format() == QImage::Format_RGB32
                              ? placedInput
                              : placedInput.convertToFormat(QImage::Format_RGB32);
    result.Restore = placed;
    std::optional<FaceSegments> segments =
        Segmenter::segment(placed, points, outside, &result.Error);
    if (!segments)
        return result;
    result.Segments = *segments;
    const FaceSegments& s = result.Segments;

    const int w = placed.width();
    const int h = placed.height();
    const QSize size(w, h);
    const Head head(points);
    const QImage away = outside.isNull() || outside.size() != size
                            ? QImage()
                            : outside.convertToFormat(QImage::Format_Grayscale8);
    const auto isAway = [&](int x, int y) { return !away.isNull() && away.constScanLine(y)[x]; };

    // The hair to take away, two pixels wider than it was found, so its last fringe goes too:
    // left, the fringe's mixed colours draw the old hair's outline into the filling.
    PixelMask hole(size);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (isAway(x, y))
                continue;
            bool hair = false;
            for (int dy = -kHoleWidening; dy <= kHoleWidening && !hair; ++dy)
                for (int dx = -kHoleWidening; dx <= kHoleWidening && !hair; ++dx) {
                    const int qx = std::clamp(x + dx, 0, w - 1);
                    const int qy = std::clamp(y + dy, 0, h - 1);
                    hair = cover(s.Hair, qx, qy) > (dx == 0 && dy == 0 ? kHairFloor : 0.35f);
                }
            hole.set(x, y, hair);
        }

    // What each piece of the hole becomes: skin inside the face and the bare skull, the body
    // between the shoulders' edges below the chin, background elsewhere.
    const PixelMask face = RasterizeMask(QList<QPolygonF>{head.jaw}, size);
    std::vector<int> bodyLeft(size_t(h), w), bodyRight(size_t(h), -1);
    for (int y = 0; y < h; ++y) {
        if (y + 0.5 < head.chinY)
            continue;
        for (int x = 0; x < w; ++x) {
            if (cover(s.Body, x, y) + cover(s.Skin, x, y) > 0.5f) {
                bodyLeft[size_t(y)] = std::min(bodyLeft[size_t(y)], x);
                bodyRight[size_t(y)] = std::max(bodyRight[size_t(y)], x);
            }
        }
    }
    // Shoulders only widen downwards: a row's edge is the widest of the rows a little below it,
    // so hair lying over a shoulder's edge is taken as shoulder.
    const int reach = std::max(4, int(head.faceH * 0.3));
    std::vector<int> spanLeft(size_t(h), w), spanRight(size_t(h), -1);
    for (int y = 0; y < h; ++y)
        for (int k = y; k < std::min(h, y + reach); ++k) {
            spanLeft[size_t(y)] = std::min(spanLeft[size_t(y)], bodyLeft[size_t(k)]);
            spanRight[size_t(y)] = std::max(spanRight[size_t(y)], bodyRight[size_t(k)]);
        }
    // Long hair can hide a shoulder down to the picture's edge, leaving nothing of it to see:
    // the shoulders are then where shoulders usually are, widening from the neck.
    for (int y = 0; y < h; ++y) {
        const double below = (y + 0.5 - head.chinY) / head.faceH;
        if (below <= 0)
            continue;
        const double half = head.faceW * (0.3 + 1.4 * std::clamp((below - 0.25) / 0.5, 0.0, 1.0));
        spanLeft[size_t(y)] = std::min(spanLeft[size_t(y)], int(head.cx - half));
        spanRight[size_t(y)] = std::max(spanRight[size_t(y)], int(head.cx + half));
    }

    // The shoulders' outline: in each column the top of the body or skin the photograph shows
    // below the chin, or where shoulders usually are when that is higher (long hair lying over
    // the shoulder hides its top). Above it the hair becomes background, below it body: no
    // straight step at the chin's height.
    std::vector<double> shoulderTop(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        const double across = std::abs(x + 0.5 - head.cx) / head.faceW;
        const double usual =
            head.chinY + head.faceH * (0.25 + 0.5 * std::clamp((across - 0.3) / 1.4, 0.0, 1.0));
        double seen = h;
        for (int y = std::max(0, int(head.chinY)); y < h; ++y)
            if (!hole(x, y) && !isAway(x, y) && cover(s.Body, x, y) + cover(s.Skin, x, y) > 0.5f) {
                seen = y;
                break;
            }
        shoulderTop[size_t(x)] = std::min(usual, seen);
    }
    {
        // Smoothed along the shoulders: a pixel of skin-coloured backdrop makes no notch.
        const std::vector<double> raw = shoulderTop;
        for (int x = 0; x < w; ++x) {
            double sum = 0;
            int count = 0;
            for (int k = std::max(0, x - 4); k <= std::min(w - 1, x + 4); ++k, ++count)
                sum += raw[size_t(k)];
            shoulderTop[size_t(x)] = sum / count;
        }
    }

    // Pixels a few steps from the hair are no source: a strand the segmentation missed there
    // would be copied into the hole and multiplied.
    // The backdrop keeps further off: beside long hair it holds the hair's loose ends, which
    // copied would grow a lock again where the hair was taken away.
    // Nor is the photograph's edge: its last rows are blended with the white beyond it.
    PixelMask awayMask(size);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            awayMask.set(x, y, isAway(x, y));
    const PixelMask nearAway = Widened(awayMask, 2);
    const PixelMask nearHairMask = Widened(hole, 3);
    const PixelMask besideHair = Widened(hole, 7);
    const auto nearHair = [&](int x, int y) { return nearHairMask(x, y); };
    // The eyes, the brows and the mouth are no skin to carry on: copied, a temple grows a
    // third eye.
    const PixelMask features = FeatureMask(points, size, head.faceW * 0.06);
    PixelMask skinHole(size), bodyHole(size), backgroundHole(size), clothesHole(size);
    PixelMask skinSource(size), bodySource(size), backgroundSource(size), clothesSource(size);
    PixelMask skull(size);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double fx = x + 0.5;
            const double fy = y + 0.5;
            const bool inSkull = head.inSkull(fx, fy);
            skull.set(x, y, inSkull || (face(x, y) && fy < head.browY + 2));
            // Where the photograph does not reach (a narrow or tightly cut photograph), the
            // picture is carried on as the hair's place is: a white margin would cut the
            // person out again.
            if (hole(x, y) || isAway(x, y)) {
                if (inSkull || face(x, y))
                    skinHole.set(x, y);
                else if (fy > head.chinY && fy >= shoulderTop[size_t(x)] &&
                         x >= spanLeft[size_t(y)] && x <= spanRight[size_t(y)])
                    (hole(x, y) ? bodyHole : clothesHole).set(x, y);
                else
                    backgroundHole.set(x, y);
                continue;
            }
            if (nearAway(x, y))
                continue;
            skinSource.set(x, y,
                           cover(s.Skin, x, y) > 0.8f && face(x, y) && fy > head.browY &&
                               !nearHair(x, y) && !features(x, y));
            bodySource.set(x, y,
                           fy > head.chinY && !nearHair(x, y) &&
                               (cover(s.Body, x, y) > 0.8f || cover(s.Skin, x, y) > 0.8f));
            backgroundSource.set(x, y, cover(s.Background, x, y) > 0.85f && !besideHair(x, y));
            clothesSource.set(x, y,
                              fy > head.chinY && !nearHair(x, y) && cover(s.Body, x, y) > 0.8f);
        }
    }

    QImage filled = placed;

    // Hair below the brows' line (a fringe down over the brows, locks over the temples) is
    // filled from the face's own skin first, so that the forehead rebuilt above takes its
    // colour from skin rather than from the fringe.
    const int browLimit = std::min(h - 1, int(head.browY) - 2);
    PixelMask lowSkinHole(size);
    for (int y = browLimit + 1; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (skinHole(x, y)) {
                lowSkinHole.set(x, y);
                skinHole.set(x, y, false);
            }
    const int radius = std::max(24, int(head.faceW * 0.6));
    FillFromPatches(filled, lowSkinHole, skinSource, radius, 11u);

    // The forehead and the temples under the hair: the skin rebuilt from the hair line up to the
    // top of the bare skull, its shading carried on from the skin below the hair.
    ForeheadSkin skin;
    skin.centreX = head.cx;
    const int skullLeft = std::max(0, int(std::ceil(head.cx - head.skullA)));
    const int skullRight = std::min(w - 1, int(std::floor(head.cx + head.skullA)));
    bool anyForehead = false;
    for (int x = skullLeft; x <= skullRight; ++x) {
        // The lowest hair of the column above the brows.
        int lowest = -1;
        for (int y = 0; y <= browLimit; ++y)
            if (skinHole(x, y) && skull(x, y))
                lowest = y;
        if (lowest >= 0)
            anyForehead = true;
        skin.skinTop << QPointF(x + 0.5, lowest >= 0 ? lowest : -10);
    }
    if (anyForehead) {
        // A parting or a gap in the hair between two columns of it: the hair line is carried
        // across, so the forehead is rebuilt whole under it.
        int previous = -1;
        for (int i = 0; i < int(skin.skinTop.size()); ++i) {
            if (skin.skinTop[i].y() < 0)
                continue;
            if (previous >= 0 && i - previous > 1)
                for (int k = previous + 1; k < i; ++k)
                    skin.skinTop[k].setY(skin.skinTop[previous].y() +
                                         (skin.skinTop[i].y() - skin.skinTop[previous].y()) *
                                             (k - previous) / (i - previous));
            previous = i;
        }
        // A lone column of hair would leave a notch: the line is smoothed a little.
        QPolygonF smoothed = skin.skinTop;
        for (qsizetype i = 0; i < smoothed.size(); ++i) {
            double highest = skin.skinTop[i].y();
            for (qsizetype k = std::max<qsizetype>(0, i - 2);
                 k <= std::min<qsizetype>(smoothed.size() - 1, i + 2); ++k)
                highest = std::max(highest, skin.skinTop[k].y());
            smoothed[i].setY(highest);
        }
        skin.skinTop = smoothed;
        // The skin colour is taken under the hair, between the brows' middles where there is
        // hair there; a column with no hair has no hair line to take it under.
        double left = 1e9, right = -1e9;
        for (const QPointF& p : skin.skinTop)
            if (p.y() >= 0) {
                left = std::min(left, p.x());
                right = std::max(right, p.x());
            }
        skin.sampleLeft = std::clamp(points[19].x(), left, right);
        skin.sampleRight = std::clamp(points[24].x(), skin.sampleLeft, right);
        // A few rows down: the skin right under the hair lies in its shadow.
        skin.sampleRowFirst = 4;
        skin.sampleRowLast = 9;
        QPolygonF forehead;
        for (int i = 17; i <= 26; ++i)
            forehead << points[size_t(i)] + QPointF(0.5, -1.5);
        for (qsizetype i = skin.skinTop.size() - 1; i >= 0; --i)
            forehead << QPointF(skin.skinTop[i].x(),
                                std::min(skin.skinTop[i].y() + 2, head.browY - 3));
        skin.foreheadSkin = forehead;
        // The upper cheeks: a beard lower down is no skin to take grain from.
        const auto mid = [&](int a, int b) {
            return (points[size_t(a)] + points[size_t(b)]) / 2.0 + QPointF(0.5, 0.5);
        };
        skin.cheeks << (cheek(points, {1, 41, 40}) << mid(39, 31) << mid(2, 31))
                    << (cheek(points, {15, 46, 47}) << mid(42, 35) << mid(14, 35));
        PixelMask rebuilt(size);
        RebuildForehead(filled, skin, skull, rebuilt);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rebuilt(x, y) ||
                    (skull(x, y) && y + 0.5 < head.browY && y <= PolylineY(skin.skinTop, x + 0.5)))
                    skinHole.set(x, y, false);
    }

    // The rest carried on from around it, each from its own kind.
    FillFromPatches(filled, skinHole, skinSource, radius, 19u);
    FillFromPatches(filled, bodyHole, bodySource, radius, 13u);
    // Shoulders are smooth: patches of skin from a brighter or darker place would show there
    // as blotches.
    EvenOutFill(filled, bodyHole, bodySource);
    FillFromPatches(filled, backgroundHole, backgroundSource, radius, 17u);
    // Below a photograph that ends above the shoulders the clothes are carried on, never the
    // neck's skin; with no clothes in sight the margin stays white.
    FillFromPatches(filled, clothesHole, clothesSource, radius, 23u);
    EvenOutFill(filled, clothesHole, clothesSource);

    // The rebuilt skull meets the filled background in a hard outline: a pixel either side of
    // it is softened, as a photographed head's edge is.
    {
        const QImage sharp = filled;
        for (int y = 1; y + 1 < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(filled.scanLine(y));
            for (int x = 1; x + 1 < w; ++x) {
                if (!hole(x, y))
                    continue;
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx)
                        edge = skull(x + dx, y + dy) != skull(x, y) && hole(x + dx, y + dy);
                if (!edge)
                    continue;
                int r = 0, g = 0, b = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QRgb c = sharp.pixel(x + dx, y + dy);
                        r += qRed(c);
                        g += qGreen(c);
                        b += qBlue(c);
                    }
                line[x] = qRgb(r / 9, g / 9, b / 9);
            }
        }
    }

    // Wherever hair was found, however little, the filling is taken whole: a pixel of the
    // hair's soft edge is part hair, and mixing it back in would leave a faint outline of the
    // old hair. The filling meets the photograph in the photograph's own colours.
    const QImage& out = filled;
    result.Face = out;
    return result;
}

bool PhotoEndsAboveShoulders(const QImage& outside, const FacePoints& points, int pictureHeight)
{
    if (outside.isNull())
        return false;
    const QImage away = outside.convertToFormat(QImage::Format_Grayscale8);
    const Head head(points);
    // Below the chin, in the middle of the picture, the photograph must reach the bottom row.
    const int x = std::clamp(int(head.cx), 0, away.width() - 1);
    const int from = std::clamp(int(head.chinY), 0, away.height() - 1);
    for (int y = from; y < std::min(pictureHeight, away.height()); ++y)
        if (away.constScanLine(y)[x])
            return true;
    return false;
}
