#pragma once

#include "FaceLandmarks.h"

#include <QPointF>
#include <QRect>
#include <QSize>

// Placing a photograph under a face shape from the face's landmarks.

// Where a face shape expects the eyes and the mouth, in face-picture coordinates (the
// 228 x 314 picture, continuous: pixel (x, y) covers x..x+1). The shapes differ only in the
// outline of the head; every one is drawn to the same head description, whose eye centres lie
// at (90, 118) and (138, 118) and whose mouth centre lies at (114, 168).
struct FaceFeatures
{
    QPointF LeftEye;  // the eye on the left of the picture
    QPointF RightEye; // the eye on the right of the picture
    QPointF Mouth;
};

inline constexpr double kShapeEyeY = 118.0;
inline constexpr double kShapeLeftEyeX = 90.0;
inline constexpr double kShapeRightEyeX = 138.0;
inline constexpr double kShapeMouthX = 114.0;
inline constexpr double kShapeMouthY = 168.0;

// The eye and mouth positions of shape N (1..5); numbers outside that range give the oval's.
FaceFeatures ShapeFeatures(int shapeNumber);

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

// The bounds a picture of PictureSize gets (in the coordinates of the face picture, whose
// top-left corner is (0, 0)) so that its features land on Target: the eye midpoint exactly,
// the scale, equal on both axes, balancing the eye distance and the eyes-to-mouth distance.
// Empty when the features give no scale.
QRect FitBounds(const FaceFeatures& detected, QSize pictureSize, const FaceFeatures& target);
