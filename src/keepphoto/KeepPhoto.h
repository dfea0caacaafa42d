#pragma once

#include "FaceLandmarks.h"
#include "Segmenter.h"

#include <QImage>
#include <QString>

// "Keep the photo": a face picture made from the placed photograph itself rather than cut out
// as an egg on white. The background, the ears, the neck, the shoulders and the clothes stay as
// photographed; the person's own hair goes, so that a hairstyle laid over the face is the only
// hair in it. Where the hair lay on the forehead and the temples the skin is rebuilt; where it
// hid the background or the clothes, they are carried on from around it, texture and all.

struct KeepPhotoResult
{
    QImage Face;           // the face picture, RGB32, the size of the placed photograph
    QImage Restore;        // what the restore brush paints back: the placed photograph
    FaceSegments Segments; // what the picture was found to be made of
    QString Error;         // why there is no face, when there is none

    bool ok() const { return !Face.isNull(); }
};

// Makes the face from `placed` (the photograph as it lies under the face shape, usually the
// 228 x 314 face picture) and the landmarks of its face in the same coordinates. `outside`
// (Grayscale8 of the same size, or null) marks with non-zero the pixels the photograph does not
// reach, which stay as they are. Opens the segmenter module the first time.
KeepPhotoResult KeepPhoto(const QImage& placed, const FacePoints& points,
                          const QImage& outside = QImage());

// Whether the photograph ends above the shoulders: its lowest rows reach less than `rows`
// below the chin, or the photograph does not reach the bottom of the picture below the face.
bool PhotoEndsAboveShoulders(const QImage& outside, const FacePoints& points, int pictureHeight);
