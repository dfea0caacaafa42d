#pragma once

#include "FaceLandmarks.h"
#include "MakeupKit.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <vector>

// The make-up kit's areas drawn from the landmarks: the outlines of the face, each step's mask
// that depends on the landmarks alone, and the small geometry they share with the areas made
// from the picture (MakeupKit.cpp). Used only inside the kit.
//
// Every area is worked out per pixel from the landmarks, with pixel (x, y) sampled at its centre,
// which is landmark point (x, y). Nothing is drawn with QPainter, so the keep-out tests below
// (QPolygonF::containsPoint on the landmark outlines) decide exactly the pixels a user would
// call "inside the eye" or "on the lips".

namespace KitAreas {

constexpr int kVariants = 6; // eyeliner: three widths, with and without a wing

inline int areaIndex(const KitStepSettings& s)
{
    int variant = 0;
    if (s.Step == KitStep::Eyeliner)
        variant = (std::clamp(s.LinerWidth, 1, 3) - 1) * 2 + (s.LinerWing ? 1 : 0);
    return int(s.Step) * kVariants + variant;
}
// The teeth keep two picture-independent masks: the inside of the inner lip line, and the lips.
constexpr int kTeethInside = int(KitStep::Teeth) * kVariants;
constexpr int kTeethLips = kTeethInside + 1;

inline double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

inline double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QPolygonF outline(const FacePoints& p, int first, int last);

QPolygonF convexHull(QPolygonF points);

double segmentDistance(QPointF p, QPointF a, QPointF b);

// Distance from a closed outline, 0 inside it.
double distanceOutside(const QPolygonF& poly, QPointF p);

// One eye and its brow in a frame of their own: u runs from the inner corner (0) to the outer
// corner (width), h is the height above that line towards the brow. Faces that lean a little
// keep their make-up along the eye.
struct Eye
{
    QPointF origin, along, up;
    double width = 1;
    QPolygonF opening;
    std::vector<QPointF> lash; // (u, h) of the upper lash line, inner to outer corner
    std::vector<QPointF> brow; // (u, h) of the brow points, inner to outer end

    QPointF local(QPointF p) const
    {
        const QPointF d = p - origin;
        return {dot(d, along), dot(d, up)};
    }
    QPointF global(double u, double h) const { return origin + along * u + up * h; }
};

Eye eyeOf(const FacePoints& p, bool left);

QRect boxOf(const QPolygonF& poly, double margin, QSize size);

QImage emptyMask(QSize size);

// Fills the mask over `box` with value(x, y) in 0..1, keeping the larger where two fills meet.
template <typename F> void fill(QImage& mask, QRect box, F value)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = box.left(); x <= box.right(); ++x) {
            const double v = value(QPointF(x, y));
            if (v <= 0)
                continue;
            const int level = std::clamp(int(std::lround(v * 255)), 0, 255);
            row[x] = uchar(std::max<int>(row[x], level));
        }
    }
}

// Clears every pixel whose centre lies inside the outline.
void clearInside(QImage& mask, const QPolygonF& poly);

// The upper lid of one eye: from the lash line most of the way up to the brow, strongest at
// the lash line and fading upwards, reaching a little past the outer corner.
void eyeshadow(QImage& mask, const Eye& e);

// A line on the lash line, `width` pixels thick, thinner towards the inner corner; the wing
// carries on from the outer corner, out and up, to a point.
void eyeliner(QImage& mask, const Eye& e, double width, bool wing);

// A band along the brow points, full at the head and tapering to the tail, slightly wider than
// a sparse brow so the gaps between the hairs fill in.
void brow(QImage& mask, const Eye& e);

// A soft oval on one cheekbone: under the outer half of the eye, between the jaw line and the
// nose, tilted up towards the temple. Zero on and near the eyes, the nose, the lips and the jaw.
void blush(QImage& mask, const FacePoints& p, bool left, const QList<QPolygonF>& keepOut,
           const QPolygonF& face);

// Upper lashes made darker and fuller: a dark base along the lash line and short strokes that
// rise from it, curving outwards, longer towards the outer corner.
void mascara(QImage& mask, const Eye& e);

// Shade under each cheekbone, from near the ear towards the corner of the mouth, and down both
// sides of the nose.
void contour(QImage& mask, const FacePoints& p, const QList<QPolygonF>& keepOut,
             const QPolygonF& face);

// Light on the tops of the cheekbones, down the bridge of the nose, under the brow tails and
// on the bow of the upper lip.
void highlight(QImage& mask, const FacePoints& p, const QList<QPolygonF>& keepOut,
               const QPolygonF& face);

QRect nonZeroBox(const QImage& mask);

// The share of the pixel at `p` (four samples) that lies inside: `in` decides a point.
template <typename F> double covered(QPointF p, F in)
{
    int n = 0;
    for (double dy : {-0.25, 0.25})
        for (double dx : {-0.25, 0.25})
            n += in(p + QPointF(dx, dy)) ? 1 : 0;
    return n / 4.0;
}

// The face from the jaw up over the forehead: the jaw line, then the brows raised by a third
// of the face's width.
QPolygonF faceWithForehead(const FacePoints& p);

// A separable box blur, run twice (close to a Gaussian of sigma ~ radius / 1.4), over one
// channel of a plane.
void boxBlur(std::vector<float>& plane, int width, int height, int radius);

} // namespace KitAreas
