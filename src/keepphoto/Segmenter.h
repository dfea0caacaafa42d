#pragma once

#include "FaceLandmarks.h"

#include <QImage>
#include <QString>

#include <optional>

// What a face picture is made of around its face, each a soft cover (Grayscale8, 0..255, the
// four adding up to 255 in every pixel).
struct FaceSegments
{
    QImage Hair;       // the person's own hair
    QImage Skin;       // face, ears, neck
    QImage Body;       // clothes, shoulders
    QImage Background; // everything else, and what the photograph does not reach
};

// Segments a face picture through the segmenter module (LumisageSegmenter.so), which holds
// OpenCV and is opened with dlopen on the first call, never at start. `outside` (Grayscale8 of
// the picture's size, or null) marks the pixels the photograph does not reach. Nothing, with
// the reason in *error, when the module cannot be opened or the segmentation fails.
namespace Segmenter {

// The file name of the module, installed beside the program file.
inline constexpr const char* kModuleName = "LumisageSegmenter.so";
// LUMISAGE_SEGMENTER_MODULE when set, otherwise the module beside the program file or, where
// there is none and FaceLandmarks::programModuleOnly() was called, the one this build made.
QString modulePath();
// Whether the module has been opened in this process.
bool loaded();

// What the hair is found for: to take it away (where the hair and the backdrop look alike,
// more is taken for hair) or to cut it out as a hairstyle (less is).
enum class HairUse
{
    TakeAway,
    CutOut
};

std::optional<FaceSegments> segment(const QImage& picture, const FacePoints& points,
                                    const QImage& outside, QString* error = nullptr,
                                    HairUse use = HairUse::TakeAway);

} // namespace Segmenter
