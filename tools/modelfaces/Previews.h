#pragma once

#include "FaceFile.h"
#include "FaceParams.h"
#include "ForeheadRebuild.h"

#include <QImage>

// The pictures for checking a model face: the face enlarged with its outlines and with the eyes
// and lips tinted, and the areas picture of what was rebuilt and where its grain came from.
QImage previewSheet(const QImage& face, const TRegionRecord& record);
// The areas picture: rebuilt forehead, photographed cheeks and forehead, other photographed face,
// carved away. The kept face loses its outermost pixel ring, where the carve blends with white.
QImage areasPicture(const PixelMask& kept, const PixelMask& rebuilt, const FaceParams& params);
