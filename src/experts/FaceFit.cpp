/*
 * Works out how a photograph must be turned, scaled and moved so that its eyes and mouth land
 * where a face shape expects them. Target positions come from a shape's features file or the
 * built-in defaults, detected ones from averaged landmarks, and FitBounds turns the two into a
 * rectangle for the whole picture. PlaceFace runs the full path on an image: measure the tilt,
 * turn the features, fit, then draw only the needed crop through one transform. Landmarks name
 * pixels while FaceFeatures are continuous, so half a pixel is added or taken off where one
 * becomes the other.
 */
#include "FaceFit.h"

#include "ExpertPictures.h"
#include "ImageIO.h"
#include "PixelOps.h"
#include "TFormRotate.h"

#include <QFile>
#include <QLineF>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Both ends count, so 36 to 41 averages six points. `last` must not lie below `first`; at `first`
// - 1 the divisor would be zero.
QPointF meanOf(const FacePoints& points, int first, int last)
{
    QPointF sum;
    for (int i = first; i <= last; ++i)
        sum += points[static_cast<size_t>(i)];
    // Landmarks name pixels; their centres lie half a pixel in.
    return sum / (last - first + 1) + QPointF(0.5, 0.5);
}

QPointF midpoint(QPointF a, QPointF b)
{
    return (a + b) / 2.0;
}

} // namespace

FaceFeatures DefaultShapeFeatures()
{
    return {QPointF(kShapeLeftEyeX, kShapeEyeY), QPointF(kShapeRightEyeX, kShapeEyeY),
            QPointF(kShapeMouthX, kShapeMouthY)};
}

// One bad line rejects the whole text: a line without "=", or without exactly two numbers inside
// the picture, even under a key that is not known here. A key given twice keeps its last point.
std::optional<FaceFeatures> ParseShapeFeatures(const QString& text)
{
    std::optional<QPointF> leftEye, rightEye, mouth;
    const QRectF picture(0, 0, kShapePictureWidth, kShapePictureHeight);
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return std::nullopt;
        const QString key = line.left(equals).trimmed();
        const QStringList numbers =
            line.mid(equals + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool okX = false, okY = false;
        // value() tolerates an index past the end, so a line with too few numbers reaches the
        // check below instead of reading out of range.
        const QPointF point(numbers.value(0).toDouble(&okX), numbers.value(1).toDouble(&okY));
        if (numbers.size() != 2 || !okX || !okY || !picture.contains(point))
            return std::nullopt;
        if (key == QLatin1String("left-eye"))
            leftEye = point;
        else if (key == QLatin1String("right-eye"))
            rightEye = point;
        else if (key == QLatin1String("mouth"))
            mouth = point;
    }
    if (!leftEye || !rightEye || !mouth || leftEye->x() >= rightEye->x())
        return std::nullopt;
    return FaceFeatures{*leftEye, *rightEye, *mouth};
}

// The three positions always come from one source: a file that cannot be opened, exceeds 4096
// bytes or fails to parse gives the defaults for all of them, never a mixture.
FaceFeatures ShapeFeatures(const QString& installDir, int shapeNumber)
{
    QFile file(ShapeFeaturesFile(installDir, shapeNumber));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return DefaultShapeFeatures();
    return ParseShapeFeatures(QString::fromUtf8(file.readAll())).value_or(DefaultShapeFeatures());
}

FaceFeatures FeaturesFromLandmarks(const FacePoints& points)
{
    return {meanOf(points, 36, 41), meanOf(points, 42, 47), meanOf(points, 60, 67)};
}

// With the right eye 100 across and 10 lower, atan2(10, 100) gives about 5.7 degrees. Eyes at the
// same point give 0.
double EyeLineTilt(const FaceFeatures& features)
{
    const QPointF d = features.RightEye - features.LeftEye;
    return std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi;
}

// A 100 x 50 picture turned by 90 becomes 50 x 100, and the middle of its right edge, (100, 25),
// lands at (25, 0), the middle of the new top edge.
QPointF RotatedPoint(QPointF point, QSize size, int degrees)
{
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double w = size.width();
    const double h = size.height();
    // The grown size exactly as the turn computes it; quarter turns come out exact the same way.
    const int turn = ((degrees % 360) + 360) % 360;
    double dw = w;
    double dh = h;
    // `turn` lies in 0..359, so -90 counts as 270 and swaps the sides here. Half and full turns
    // keep them.
    if (turn % 180 == 90) {
        dw = h;
        dh = w;
    } else if (turn % 180 != 0) {
        // Taking off 1e-6 before rounding up keeps floating-point noise from adding a whole column
        // or row. The centre is half this size, so a pixel too many would shift every point.
        dw = std::max(1.0, std::ceil(w * std::abs(c) + h * std::abs(s) - 1e-6));
        dh = std::max(1.0, std::ceil(w * std::abs(s) + h * std::abs(c) - 1e-6));
    }
    // The turn takes output offset d from the source offset R(theta) d; this is the inverse.
    const double ax = point.x() - w / 2.0;
    const double ay = point.y() - h / 2.0;
    return {dw / 2.0 + ax * c + ay * s, dh / 2.0 - ax * s + ay * c};
}

// The fields keep their roles: after a half turn LeftEye lies on the right of the picture.
FaceFeatures RotatedFeatures(const FaceFeatures& features, QSize size, int degrees)
{
    return {RotatedPoint(features.LeftEye, size, degrees),
            RotatedPoint(features.RightEye, size, degrees),
            RotatedPoint(features.Mouth, size, degrees)};
}

FaceFeatures ScaledFeatures(const FaceFeatures& features, QSize from, QSize to)
{
    // An empty `from` would mean dividing by zero below.
    if (from.isEmpty())
        return features;
    const double sx = double(to.width()) / from.width();
    const double sy = double(to.height()) / from.height();
    auto scaled = [&](QPointF p) { return QPointF(p.x() * sx, p.y() * sy); };
    return {scaled(features.LeftEye), scaled(features.RightEye), scaled(features.Mouth)};
}

QSize ReducedToTurn(QSize size, int degrees)
{
    if (size.isEmpty() || WithinPictureLimits(RotatedSize(size, degrees)))
        return size;
    const QSize grown = RotatedSize(size, degrees);
    // The pixel count falls with the square of the factor, hence the root: four times the allowed
    // pixels gives 0.5. The 1.0 keeps the picture from being enlarged.
    const double factor = std::min(
        {1.0, double(ImageIO::kMaxSide) / grown.width(), double(ImageIO::kMaxSide) / grown.height(),
         std::sqrt(double(ImageIO::kMaxPixels) / (double(grown.width()) * grown.height()))});
    QSize reduced(std::max(1, static_cast<int>(size.width() * factor)),
                  std::max(1, static_cast<int>(size.height() * factor)));
    // The turned size is rounded up: take a little more off until it fits.
    while (!WithinPictureLimits(RotatedSize(reduced, degrees)) &&
           (reduced.width() > 1 || reduced.height() > 1)) {
        // Each round takes a thousandth off a side, but at least one pixel, so 4000 becomes 3996
        // and 500 becomes 499. The loop therefore ends at 1 x 1 at the latest.
        reduced = QSize(std::max(1, reduced.width() - std::max(1, reduced.width() / 1000)),
                        std::max(1, reduced.height() - std::max(1, reduced.height() / 1000)));
    }
    return reduced;
}

// With target eyes 48 apart and the mouth 50 from their midpoint, a face measuring 96 and 100
// gives (96 * 48 + 100 * 50) / (96 * 96 + 100 * 100) = 0.5. If its eye midpoint is (300, 400) and
// the target's (114, 156), the rectangle starts at (-36, -44); negative corners are normal.
QRect FitBounds(const FaceFeatures& detected, QSize pictureSize, const FaceFeatures& target)
{
    const QPointF eyes = midpoint(detected.LeftEye, detected.RightEye);
    const QPointF targetEyes = midpoint(target.LeftEye, target.RightEye);
    const double eyeDistance = QLineF(detected.LeftEye, detected.RightEye).length();
    const double mouthDistance = QLineF(eyes, detected.Mouth).length();
    const double targetEyeDistance = QLineF(target.LeftEye, target.RightEye).length();
    const double targetMouthDistance = QLineF(targetEyes, target.Mouth).length();
    // The least-squares scale of the two distances.
    const double denominator = eyeDistance * eyeDistance + mouthDistance * mouthDistance;
    if (denominator <= 0 || pictureSize.isEmpty())
        return {};
    const double scale =
        (eyeDistance * targetEyeDistance + mouthDistance * targetMouthDistance) / denominator;
    // Features a few pixels apart are no face to fit: the bounds would outgrow any picture the
    // program handles.
    if (!(scale > 0) || pictureSize.width() * scale > ImageIO::kMaxSide ||
        pictureSize.height() * scale > ImageIO::kMaxSide)
        return {};
    // The sides were compared with the limit as doubles first, so the rounded values are sure to
    // fit an int.
    const int width = std::max(1, static_cast<int>(std::lround(pictureSize.width() * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(pictureSize.height() * scale)));
    if (!WithinPictureLimits(QSize(width, height)))
        return {};
    // The picture is stretched to whole pixels, so the corner is computed from the scale really
    // used. Rounding the corner then leaves the eye midpoint within half a pixel of the target on
    // each axis.
    const double scaleX = double(width) / pictureSize.width();
    const double scaleY = double(height) / pictureSize.height();
    const int left = static_cast<int>(std::lround(targetEyes.x() - eyes.x() * scaleX));
    const int top = static_cast<int>(std::lround(targetEyes.y() - eyes.y() * scaleY));
    return {left, top, width, height};
}

// The second pass runs only when no box holds the point. Both passes compare strictly, so the
// earlier face wins a tie.
int ChooseFace(const std::vector<FaceDetection>& faces, QPointF at)
{
    int chosen = -1;
    qint64 smallest = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        const QRect& box = faces[i].Face;
        const qint64 area = qint64(box.width()) * box.height();
        if (QRectF(box).contains(at) && (chosen < 0 || area < smallest)) {
            chosen = int(i);
            smallest = area;
        }
    }
    if (chosen >= 0)
        return chosen;
    double nearest = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        const FaceFeatures f = FeaturesFromLandmarks(faces[i].Points);
        const double d = QLineF(midpoint(f.LeftEye, f.RightEye), at).length();
        if (chosen < 0 || d < nearest) {
            chosen = int(i);
            nearest = d;
        }
    }
    return chosen;
}

// This only stretches and moves, so the points must belong to the picture as already turned. In a
// picture 400 wide shown 200 wide from left 10, x = 99 becomes 10 + 99.5 * 0.5 - 0.5 = 59.25.
FacePoints PointsInFacePicture(const FacePoints& points, QSize pictureSize, const QRect& bounds)
{
    FacePoints placed = points;
    if (pictureSize.isEmpty())
        return placed;
    const double sx = double(bounds.width()) / pictureSize.width();
    const double sy = double(bounds.height()) / pictureSize.height();
    for (QPointF& p : placed) {
        // Landmarks name pixels: their centres are scaled, then named again.
        p = QPointF(bounds.left() + (p.x() + 0.5) * sx - 0.5,
                    bounds.top() + (p.y() + 0.5) * sy - 0.5);
    }
    return placed;
}

std::optional<PlacedFace> PlaceFace(const QImage& photo, const FacePoints& points,
                                    const FaceFeatures& target)
{
    if (photo.isNull())
        return std::nullopt;
    const FaceFeatures features = FeaturesFromLandmarks(points);
    const double tilt = EyeLineTilt(features);
    // A tilt of 1.4 is turned by 1 degree and -3.6 by -4; exactly 1.0 is still left alone.
    const int degrees = std::abs(tilt) > 1.0 ? static_cast<int>(std::lround(tilt)) : 0;
    const QSize size = photo.size();
    const QSize turned = degrees != 0 ? RotatedSize(size, degrees) : size;
    const QRect bounds = FitBounds(
        degrees != 0 ? RotatedFeatures(features, size, degrees) : features, turned, target);
    if (bounds.isEmpty())
        return std::nullopt;

    // Photograph to face picture, continuous coordinates: the turn as RotatedPoint makes it,
    // then the stretch to the bounds.
    QTransform toFace;
    // Each QTransform call acts before those already made, so read these upwards: centre the
    // photograph on the origin, turn it, move it to the turned picture's centre, scale, move to
    // the bounds. rotate() turns clockwise on screen for positive angles, hence the minus.
    toFace.translate(bounds.left(), bounds.top());
    toFace.scale(double(bounds.width()) / turned.width(),
                 double(bounds.height()) / turned.height());
    toFace.translate(turned.width() / 2.0, turned.height() / 2.0);
    toFace.rotate(-degrees);
    toFace.translate(-size.width() / 2.0, -size.height() / 2.0);

    const QRect faceRect(0, 0, kShapePictureWidth, kShapePictureHeight);
    // Only the part of the photograph that lands on the face picture is reduced and drawn:
    // a large photograph is never turned or copied whole.
    const QRect needed = toFace.inverted()
                             .mapRect(QRectF(faceRect))
                             .toAlignedRect()
                             .adjusted(-4, -4, 4, 4)
                             .intersected(QRect(QPoint(0, 0), size));
    if (needed.isEmpty())
        return std::nullopt;
    QImage crop = photo.copy(needed);
    if (crop.format() != QImage::Format_RGB32)
        crop = crop.convertToFormat(QImage::Format_RGB32);
    // The left factor of a QTransform product acts first: crop coordinates go back to photograph
    // coordinates, then through toFace.
    QTransform cropToFace = QTransform::fromTranslate(needed.left(), needed.top()) * toFace;
    // The root of the determinant is the linear scale: 0.5 on both axes gives 0.25, then 0.5.
    // Smooth drawing blends only a few neighbouring pixels, so a stronger reduction is resampled
    // beforehand.
    const double scale = std::sqrt(std::abs(toFace.determinant()));
    if (scale < 0.9) {
        const QSize reduced(std::max(1, int(std::lround(crop.width() * scale))),
                            std::max(1, int(std::lround(crop.height() * scale))));
        const QImage small = PixelOps::resample(crop, reduced, PixelOps::ResampleFilter::Lanczos3);
        // The crop and its transform must change together; if resampling fails, both stay as they
        // were and still match.
        if (small.size() == reduced) {
            cropToFace = QTransform::fromScale(double(crop.width()) / reduced.width(),
                                               double(crop.height()) / reduced.height()) *
                         cropToFace;
            crop = small;
        }
    }

    PlacedFace placed;
    placed.Picture = QImage(faceRect.size(), QImage::Format_RGB32);
    placed.Picture.fill(Qt::white);
    QImage reached(faceRect.size(), QImage::Format_Grayscale8);
    reached.fill(0);
    {
        QPainter painter(&placed.Picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(cropToFace);
        painter.drawImage(0, 0, crop);
    }
    {
        QPainter painter(&reached);
        // Drawn through the same transform as the photograph, so the mask covers the same area.
        painter.setTransform(cropToFace);
        painter.fillRect(QRectF(0, 0, crop.width(), crop.height()), Qt::white);
    }
    placed.Outside = QImage(faceRect.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < faceRect.height(); ++y) {
        const uchar* in = reached.constScanLine(y);
        uchar* out = placed.Outside.scanLine(y);
        for (int x = 0; x < faceRect.width(); ++x)
            out[x] = in[x] < 128 ? 255 : 0;
    }
    // Landmarks are in photograph coordinates, so they go through toFace, not cropToFace. They are
    // not clamped and may lie outside the face picture.
    for (size_t i = 0; i < points.size(); ++i)
        placed.Points[i] = toFace.map(points[i] + QPointF(0.5, 0.5)) - QPointF(0.5, 0.5);
    return placed;
}
