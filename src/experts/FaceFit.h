#pragma once

#include "FaceLandmarks.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// Placing a photograph under a face shape from the face's landmarks.

// Where a face shape expects the eyes and the mouth, in face-picture coordinates (the
// 228 x 314 picture, continuous: pixel (x, y) covers x..x+1). Each shape keeps them in a small
// file beside its pictures; the shapes of the installation are all drawn to one head
// description, whose eye centres lie at (90, 156) and (138, 156) and whose mouth centre lies at
// (114, 206), the whole mouth below row 188 where the make-up view starts taking an outline for
// the lips.
struct FaceFeatures
{
    QPointF LeftEye;  // the eye on the left of the picture
    QPointF RightEye; // the eye on the right of the picture
    QPointF Mouth;
};

inline constexpr double kShapeEyeY = 156.0;
inline constexpr double kShapeLeftEyeX = 90.0;
inline constexpr double kShapeRightEyeX = 138.0;
inline constexpr double kShapeMouthX = 114.0;
inline constexpr double kShapeMouthY = 206.0;
inline constexpr int kShapePictureWidth = 228;
inline constexpr int kShapePictureHeight = 314;

// The eye and mouth positions of the head description.
FaceFeatures DefaultShapeFeatures();

// The eye and mouth positions of shape N (1..5; numbers outside give the oval) as its features
// file beside its pictures gives them; the head description's when the file is missing or does
// not give all three inside the face picture.
FaceFeatures ShapeFeatures(const QString& installDir, int shapeNumber);

// The same read from the text of a features file ("left-eye = X Y", "right-eye = X Y",
// "mouth = X Y"; lines starting with # are comments); nothing when it does not give all three
// inside the face picture with the left eye left of the right one.
std::optional<FaceFeatures> ParseShapeFeatures(const QString& text);

// The eye centres (the means of the six points round each eye) and the mouth centre (the mean
// of the inner lip line), continuous picture coordinates.
FaceFeatures FeaturesFromLandmarks(const FacePoints& points);

// The angle of the line from the left eye to the right eye in degrees, positive when the right
// eye lies lower on screen; turning the picture counter-clockwise by it levels the eyes.
double EyeLineTilt(const FaceFeatures& features);

// Where a point of a W x H picture lands after the picture is turned by Degrees
// counter-clockwise on screen, as PixelOps::rotate turns it (about the centre, the picture
// growing to the turned bounding box). Continuous coordinates.
QPointF RotatedPoint(QPointF point, QSize size, int degrees);
FaceFeatures RotatedFeatures(const FaceFeatures& features, QSize size, int degrees);

// The features of a picture of size From resampled to size To.
FaceFeatures ScaledFeatures(const FaceFeatures& features, QSize from, QSize to);

// The size a picture of Size is reduced to, proportions kept, so that turned by Degrees it
// lies within the largest picture the program handles; Size itself when it does already.
QSize ReducedToTurn(QSize size, int degrees);

// The bounds a picture of PictureSize gets (in the coordinates of the face picture, whose
// top-left corner is (0, 0)) so that its features land on Target: the eye midpoint exactly,
// the scale, equal on both axes, balancing the eye distance and the eyes-to-mouth distance.
// Empty when the features give no scale, or when the bounds would be larger than any picture
// the program handles (every carve resamples the photograph to them).
QRect FitBounds(const FaceFeatures& detected, QSize pictureSize, const FaceFeatures& target);

// Of several faces found in a picture, the one the user means: the face whose box holds `at`
// (the smallest such box when boxes nest), otherwise the one whose eye midpoint lies nearest
// it. -1 when there are none.
int ChooseFace(const std::vector<FaceDetection>& faces, QPointF at);

// A face placed under a shape without the window, as "Fit the face automatically" and the
// carve place it: the photograph turned to level the eyes (in whole degrees, when they are
// more than a degree off), scaled and moved by FitBounds, and cut to the face picture.
struct PlacedFace
{
    QImage Picture;    // RGB32, the face picture's size, white where the photograph ends
    QImage Outside;    // Grayscale8, 255 where the photograph does not reach
    FacePoints Points; // the face's landmarks in the face picture
};
std::optional<PlacedFace> PlaceFace(const QImage& photo, const FacePoints& points,
                                    const FaceFeatures& target);

// The landmarks of a working picture in face-picture coordinates, for a working picture of
// `pictureSize` shown stretched to `bounds` (relative to the face picture's top-left corner).
FacePoints PointsInFacePicture(const FacePoints& points, QSize pictureSize, const QRect& bounds);
