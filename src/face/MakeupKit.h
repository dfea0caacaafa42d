#pragma once

#include "ColorValue.h"
#include "FaceLandmarks.h"

#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// The make-up kit: blush, eyeshadow, eyeliner, brows and whiter teeth, each placed on the face
// from its 68 landmarks. Pure pixel work on Format_RGB32 pictures; no widgets.

enum class KitStep : uint8_t
{
    Blush = 0,      // soft ovals on both cheekbones
    Eyeshadow = 1,  // the lids between the lash line and the brow, fading upwards
    Eyeliner = 2,   // a line along each upper lash line, optionally with a wing
    Brows = 3,      // tint and fill along each brow
    Teeth = 4,      // whiter teeth inside the inner lip line, only where the teeth show
    Lipstick = 5,   // the lips less the mouth opening, matte, satin or gloss
    LipLiner = 6,   // a fine line just inside the outer lip line
    EyeColour = 7,  // the irises, their texture and catch-light kept, as coloured lenses do
    Foundation = 8, // an even tone over the skin of the face, its pores kept
    Mascara = 9,    // darker, fuller upper lashes along the lash line
    Contour = 10,   // shade under the cheekbones and beside the nose
    Highlight = 11, // light on the cheekbones, the bridge of the nose and the brow bones
};
inline constexpr int kKitStepCount = 12;

// How lipstick catches the light.
enum class LipFinish : uint8_t
{
    Matte = 0, // the lips' own shine toned down
    Satin = 1, // the lips' own light as it is
    Gloss = 2, // a wet highlight where the lips catch the light
};

struct KitStepSettings
{
    KitStep Step = KitStep::Blush;
    TColor Colour = MakeColorValue(200, 90, 100);
    int Intensity = 50; // percent, 0..100; 0 changes nothing
    int LinerWidth = 2; // eyeliner thickness in pixels, 1..3
    bool LinerWing = false;
    LipFinish Finish = LipFinish::Satin;
};

// A named set of kit steps, applied in order.
struct KitLook
{
    QString Name;
    QList<KitStepSettings> Steps;
};

// The looks of the kit.
const QList<KitLook>& KitLooks();

// The skin of a face as the cheeks show it: its mean colour and how light it is (0..255).
struct SkinTone
{
    QRgb Colour = qRgb(200, 160, 140);
    int Lightness = 170;
    bool Warm = true; // more yellow than pink
};
// A look drawn at random from palettes that suit the skin: shades of eyes, lips and cheeks
// chosen for light, medium or deep skin, warm or cool. Random gives values 0..n-1.
KitLook SurpriseLook(const SkinTone& skin, const std::function<int(int)>& random);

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

    // Works out every step's area for the face in `picture` ahead, so that the first click on
    // a step costs no more than the next (the areas are otherwise made on first use).
    void prepare(const QImage& picture) const;

    // The skin of the face in `picture`, measured on the cheeks.
    SkinTone skinTone(const QImage& picture) const;

private:
    // The area that depends on the landmarks alone, made when first asked for.
    QImage landmarkArea(int index) const;
    // Calls visit(x, y, weight) for each tooth-coloured pixel inside the inner lip line.
    template <typename F> void teethArea(const QImage& picture, F visit) const;

    FacePoints m_points{};
    QSize m_size;
    // The area of a step that depends on the picture too (the lips less the mouth opening,
    // the irises, the skin), kept while the picture there stays the same.
    struct PictureArea
    {
        quint64 Key = 0;
        QImage Mask;
        QRect Bounds;
        int Shine = 255; // the lips: the lightness above which they catch the light
    };
    const PictureArea& pictureArea(KitStep step, const QImage& picture) const;
    void applyFoundation(QImage& picture, const KitStepSettings& settings) const;

    // Areas that depend only on the landmarks, made on first use.
    mutable std::array<QImage, kKitStepCount * 6> m_areas;
    mutable std::array<QRect, kKitStepCount * 6> m_bounds; // where each area is not zero
    mutable std::array<PictureArea, kKitStepCount> m_pictureAreas;
};
