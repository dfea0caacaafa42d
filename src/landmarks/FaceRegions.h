#pragma once

#include "FaceLandmarks.h"

#include <QImage>
#include <QPolygonF>
#include <QRect>

#include <optional>

// The make-up regions proposed for a face, picture coordinates.
struct ProposedRegions
{
    QPolygonF LeftEye;  // region 1: the eye on the left of the picture
    QPolygonF RightEye; // region 2
    QPolygonF Lips;     // region 3: the outer lip line, less the open mouth
};

// The regions proposed for a face in its picture, where eye colour and lipstick colour what the
// user means: each eye region is the iris, found inside the eye opening and cut by the lids;
// the lips run round the outer lip line (brought onto the lips' edge, see FitLipLine) and back
// round the mouth opening as the picture shows it, teeth and the dark of the mouth left out,
// however far the landmarks' inner line falls short of them. Without a picture, the regions
// from the landmarks alone.
ProposedRegions ProposeRegions(const QImage& picture, const FacePoints& points);

// The lips alone as ProposeRegions gives them: the outer line (kLipOuterPoints points), its
// first point again, the mouth opening and its first point again.
QPolygonF ProposeLips(const QImage& picture, const FacePoints& points);

// The iris of the eye whose six landmarks start at `first` (36: the eye on the left of the
// picture, 42: the other): the darkest disc of the iris's size inside the eye opening, against
// the white of the eye beside it, cut by the lids. Each outline has kRegionPoints points;
// nothing for an eye too small to tell.
std::optional<QPolygonF> IrisRegion(const QImage& picture, const FacePoints& points, int first);

// Region outlines from the 68 landmarks: each eye region covers the eye and its lid up towards
// the brow (where eye colour tints), the lips follow the outer lip line. Each outline is a
// smooth closed curve resampled to evenly spaced points: kRegionPoints for an eye; for the lips
// kLipOuterPoints on the outer line, then that line's first point again, kLipInnerPoints on the
// inner line and its first point again (kLipPoints in all), so that under the alternate fill rule
// the region is the lips alone.
ProposedRegions RegionsFromLandmarks(const FacePoints& points);

// The landmarks with the outer lip line (points 49-53 and 55-59; the corners stay) moved onto
// the edge between lip and skin colour in the picture, where that edge lies within a few pixels
// of the landmark. The landmarks come back as they were when the lips hardly differ in colour
// from the skin around them.
FacePoints FitLipLine(const QImage& picture, const FacePoints& points);

inline constexpr int kRegionPoints = 20;
inline constexpr int kLipOuterPoints = 14;
inline constexpr int kLipInnerPoints = 8;
inline constexpr int kLipPoints = kLipOuterPoints + kLipInnerPoints + 2;
// The mouth opening as ProposeRegions finds it in the picture.
inline constexpr int kFittedOpeningPoints = 40;

// Where a hairstyle picture (228 x 314, drawn for the model head the catalogue is drawn to) goes
// over a face so that it sits on this face's own head: scaled by the head's width at the
// temples (the face outline's top ends and the brows' outer ends) against the model head's, the
// model's eye line on the face's eye line and its middle on the face's middle. On the model
// faces themselves it is the whole face picture, within a pixel or two. Empty when the points
// give no width.
QRect HairBoundsForFace(const FacePoints& points);

// A closed polygon smoothed (Catmull-Rom through its corners) and resampled to `count` points
// evenly spaced along its length.
QPolygonF SmoothClosed(const QPolygonF& corners, int count);
