#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// The one description of the head that the face shapes, the model faces and the hairstyles are
// all drawn to. A face picture is 228 x 314 pixels; a hairstyle picture of the same size is laid
// over it at (0, 0), so the hair lines up with every face carved under the Oval shape only if
// all three use the numbers below.
namespace OvalHead {

inline constexpr int kWidth = 228;
inline constexpr int kHeight = 314;
inline constexpr double kCentreX = 114.0;

// Landmarks of the Oval face, in picture pixels. The face sits low enough in the picture that
// the whole mouth lies below row 188 (0.6 of the height), where the make-up view tells an
// outline of the lips from one of an eye, and the eyes well above it; above the head there is
// room for the volume of the hair.
inline constexpr double kHairlineY = 100.0; // middle of the hairline
inline constexpr double kEyeY = 156.0;      // eye centres
inline constexpr double kLeftEyeX = 90.0;   // eye on the left of the picture
inline constexpr double kRightEyeX = 138.0;
inline constexpr double kMouthY = 206.0;
inline constexpr double kChinY = 245.0;

// The skull: hair lies on this ellipse.
inline constexpr QPointF kSkullCentre{114.0, 150.0};
inline constexpr double kSkullRadiusX = 60.0;
inline constexpr double kSkullRadiusY = 82.0;
inline constexpr double kSkullTopY = kSkullCentre.y() - kSkullRadiusY; // top of the head: 68

// Centre of the face area, the origin of the polar frame the hair generator works in.
inline constexpr QPointF kFaceCentre{114.0, 174.0};

// Where the shoulders meet the neck; they slope down from there and leave the picture at both
// sides a little above its bottom edge.
inline constexpr double kShoulderY = 276.0;

enum class FaceShape
{
    Oval,
    Wide,
    Long,
    Rect,
    Try
};

// File-name part of a shape: "Oval", "Wide", "Long", "Rect", "Try".
const char* shapeName(FaceShape shape);

// Outline of the head of a face shape (crown to chin, no neck).
QPainterPath headOutline(FaceShape shape);

// Neck and shoulders, shared by every shape; the shoulders run out of the picture at both sides
// and across the whole bottom edge.
QPainterPath neckAndShoulders();

// The neck alone (a hairstyle leaves it clear).
QPainterPath neck();

// Head, neck and shoulders of a face shape as one closed outline.
QPainterPath silhouette(FaceShape shape);

// The bare skin of the Oval face: forehead from the hairline down, temples, cheeks, jaw and chin,
// without the ears. A hairstyle is pure white here so the face shows through.
QPainterPath faceArea();

// Distance from kFaceCentre to the edge of faceArea() along the direction at the given angle
// (radians, 0 = straight up, positive = towards the right of the picture).
double faceRadius(double angle);

// Distance from kFaceCentre to the skull ellipse grown by `grow` pixels, along the same kind of
// direction.
double skullRadius(double angle, double grow = 0.0);

// The point at distance r from kFaceCentre in the direction of the angle.
QPointF polarPoint(double angle, double r);

} // namespace OvalHead
