#pragma once

#include "ColorValue.h"
#include "FaceLandmarks.h"

#include <QImage>
#include <QList>
#include <QString>

#include <array>

// The make-up kit: blush, eyeshadow, eyeliner, brows and whiter teeth, each placed on the face
// from its 68 landmarks. Pure pixel work on Format_RGB32 pictures; no widgets.

enum class KitStep : uint8_t {
    Blush = 0,     // soft ovals on both cheekbones
    Eyeshadow = 1, // the lids between the lash line and the brow, fading upwards
    Eyeliner = 2,  // a line along each upper lash line, optionally with a wing
    Brows = 3,     // tint and fill along each brow
    Teeth = 4,     // whiter teeth inside the inner lip line, only where the teeth show
};
inline constexpr int kKitStepCount = 5;

struct KitStepSettings
{
    KitStep Step = KitStep::Blush;
    TColor Colour = MakeColorValue(200, 90, 100);
    int Intensity = 50; // percent, 0..100; 0 changes nothing
    int LinerWidth = 2; // eyeliner thickness in pixels, 1..3
    bool LinerWing = false;
};

// A named set of kit steps, applied in order.
struct KitLook
{
    QString Name;
    QList<KitStepSettings> Steps;
};

// The five looks of the kit.
const QList<KitLook>& KitLooks();

// The kit placed on one face: built once from the face's landmarks and picture size, it keeps
// each step's area (worked out when first needed) so that applying a step again, as a slider
// moves, costs only the blend.
class MakeupKit
{
public:
    MakeupKit() = default;
    MakeupKit(const FacePoints& points, QSize pictureSize);

    bool isNull() const { return m_size.isEmpty(); }
    const FacePoints& points() const { return m_points; }
    QSize pictureSize() const { return m_size; }

    // Where the step may change pixels: Format_Grayscale8 of the picture's size, 0 = never,
    // 255 = full strength. For the teeth the area also depends on the picture (only tooth-
    // coloured pixels inside the inner lip line), so the picture is needed for that step.
    QImage area(const KitStepSettings& settings, const QImage& picture) const;

    // Applies the step to `picture` (Format_RGB32, of pictureSize()) in place. Pixels outside
    // the step's area stay exactly as they were; intensity 0 changes nothing.
    void apply(QImage& picture, const KitStepSettings& settings) const;
    // Applies each step of the look in order.
    void apply(QImage& picture, const KitLook& look) const;

private:
    // The area that depends on the landmarks alone, made when first asked for.
    QImage landmarkArea(int index) const;
    // Calls visit(x, y, weight) for each tooth-coloured pixel inside the inner lip line.
    template <typename F>
    void teethArea(const QImage& picture, F visit) const;

    FacePoints m_points{};
    QSize m_size;
    // Areas that depend only on the landmarks, made on first use.
    mutable std::array<QImage, kKitStepCount * 6> m_areas;
    mutable std::array<QRect, kKitStepCount * 6> m_bounds; // where each area is not zero
};
