/*
 * Supplies complete looks as lists of step settings; no pixels are touched here. KitLooks hands
 * out one fixed table, while SurpriseLook builds a new look at each call from the measured skin.
 * There, lightness selects a row of shades, warmth selects which half of that row to draw from,
 * and the caller's random function makes the choice.
 */
#include "MakeupKit.h"

#include <algorithm>
#include <vector>

// The kit's looks: the fixed ones, and the surprise look drawn from palettes that suit the skin.

const QList<KitLook>& KitLooks()
{
    // The defaults suit steps other than Eyeliner, since areaIndex reads width and wing for
    // Eyeliner alone.
    auto step = [](KitStep s, int r, int g, int b, int intensity, int width = 2,
                   bool wing = false) {
        KitStepSettings k;
        k.Step = s;
        k.Colour = MakeColorValue(r, g, b);
        k.Intensity = intensity;
        k.LinerWidth = width;
        k.LinerWing = wing;
        return k;
    };
    auto lips = [](int r, int g, int b, int intensity, LipFinish finish) {
        KitStepSettings k;
        k.Step = KitStep::Lipstick;
        k.Colour = MakeColorValue(r, g, b);
        k.Intensity = intensity;
        k.Finish = finish;
        return k;
    };
    using enum KitStep;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Step is not a unique key within a look: Smoky eyes lists Eyeshadow twice, a grey at
    // 100 and then a near black at 90.
    static const QList<KitLook> looks = {
        {QStringLiteral("Natural"),
         {step(Foundation, 214, 172, 148, 35), step(Brows, 110, 80, 60, 45),
          step(Eyeshadow, 160, 115, 95, 60), step(Eyeliner, 75, 52, 42, 45, 1),
          step(Mascara, 40, 30, 28, 55), step(Blush, 228, 130, 115, 60),
          lips(196, 112, 112, 45, LipFinish::Satin)}},
        {QStringLiteral("Evening"),
         {step(Brows, 80, 55, 45, 45), step(Eyeshadow, 125, 65, 110, 65),
          step(Eyeliner, 25, 20, 25, 75, 2, true), step(Mascara, 20, 16, 18, 80),
          step(Blush, 200, 85, 105, 60), lips(140, 35, 70, 75, LipFinish::Satin)}},
        {QStringLiteral("Smoky eyes"),
         {step(Brows, 60, 45, 40, 55), step(Eyeshadow, 70, 62, 72, 100),
          step(Eyeshadow, 28, 25, 32, 90), step(Eyeliner, 12, 10, 12, 100, 3, true),
          step(Mascara, 10, 8, 10, 100), step(Contour, 120, 85, 70, 45),
          step(Blush, 185, 115, 110, 30), lips(178, 122, 112, 45, LipFinish::Matte)}},
        {QStringLiteral("Bridal"),
         {step(Foundation, 222, 184, 162, 35), step(Brows, 105, 80, 65, 35),
          step(Eyeshadow, 225, 185, 165, 50), step(Eyeliner, 70, 50, 45, 45, 1),
          step(Mascara, 35, 28, 26, 60), step(Highlight, 255, 240, 225, 45),
          step(Blush, 240, 150, 165, 55), lips(215, 120, 130, 55, LipFinish::Gloss),
          step(Teeth, 255, 255, 255, 70)}},
        {QStringLiteral("Fresh"),
         {step(Eyeshadow, 230, 165, 115, 45), step(Eyeliner, 90, 60, 45, 35, 1),
          step(Blush, 250, 120, 100, 60), step(Highlight, 255, 235, 215, 40),
          lips(235, 120, 105, 45, LipFinish::Gloss), step(Teeth, 250, 250, 255, 50)}},
        {QStringLiteral("Bold lips"),
         {step(Foundation, 214, 172, 148, 30), step(Brows, 90, 65, 50, 45),
          step(Eyeliner, 20, 16, 18, 60, 1), step(Mascara, 15, 12, 14, 75),
          step(LipLiner, 140, 12, 30, 85), lips(186, 18, 40, 100, LipFinish::Satin)}},
    };
    return looks;
}

// random(n) is expected to return 0 to n - 1; the intensity ranges, the liner width and the lip
// finish all depend on that.
KitLook SurpriseLook(const SkinTone& skin, const std::function<int(int)>& random)
{
    struct Shade
    {
        int r, g, b;
    };
    // Palettes by depth of skin (light, medium, deep); the warm half of each list suits warm
    // skin, the cool half cool skin, and the middle either.
    static const std::vector<Shade> lips[3] = {
        {{230, 112, 96},
         {200, 120, 112},
         {196, 84, 100},
         {180, 32, 46},
         {150, 48, 82},
         {188, 96, 128}},
        {{176, 96, 72}, {160, 62, 50}, {150, 70, 78}, {168, 24, 40}, {130, 40, 72}, {160, 90, 110}},
        {{140, 70, 52}, {112, 46, 38}, {150, 22, 38}, {128, 36, 58}, {104, 30, 60}, {120, 56, 80}}};
    // Rows follow depth of skin. Order within a row matters because pick chooses by position, so a
    // new shade has to go in its place between warm and cool.
    static const std::vector<Shade> shadows[3] = {
        {{190, 140, 96}, {160, 116, 94}, {140, 120, 118}, {150, 110, 140}, {120, 116, 140}},
        {{176, 120, 60}, {150, 90, 60}, {120, 110, 70}, {120, 70, 100}, {90, 80, 110}},
        {{200, 150, 60}, {170, 96, 50}, {110, 90, 50}, {96, 50, 90}, {60, 70, 100}}};
    static const std::vector<Shade> cheeks[3] = {
        {{240, 150, 120}, {232, 130, 120}, {230, 130, 150}},
        {{220, 120, 90}, {205, 100, 95}, {200, 100, 120}},
        {{180, 80, 60}, {170, 70, 70}, {160, 60, 90}}};
    // Both limits are inclusive: 165 still counts as light and 120 as medium.
    const int depth = skin.Lightness >= 165 ? 0 : skin.Lightness >= 120 ? 1 : 2;
    // Warm skin picks from the front of each list, cool skin from the back.
    auto pick = [&](const std::vector<Shade>& list) {
        const int n = int(list.size());
        // Rounding up lets the halves share the middle of an odd list: five shades give warm skin
        // 0 to 2 and cool skin 2 to 4. The six lip shades split without overlap, 0 to 2 and 3 to
        // 5.
        const int half = (n + 1) / 2;
        const int i = skin.Warm ? random(half) : n - half + random(half);
        return list[size_t(std::clamp(i, 0, n - 1))];
    };
    auto step = [](KitStep s, Shade c, int intensity) {
        KitStepSettings k;
        k.Step = s;
        k.Colour = MakeColorValue(c.r, c.g, c.b);
        k.Intensity = intensity;
        return k;
    };
    KitLook look;
    look.Name = QStringLiteral("Surprise");
    const Shade skinShade{qRed(skin.Colour), qGreen(skin.Colour), qBlue(skin.Colour)};
    // Foundation reuses the measured skin colour, so for a given skin only its intensity varies,
    // from 25 to 39.
    look.Steps << step(KitStep::Foundation, skinShade, 25 + random(15));
    // Each channel is half the skin's value less 20, so (210, 170, 150) gives (85, 65, 55). The
    // floors keep brows on deep skin from reaching black: (90, 60, 50) gives (30, 22, 18).
    look.Steps << step(KitStep::Brows,
                       {std::max(30, skinShade.r / 2 - 20), std::max(22, skinShade.g / 2 - 20),
                        std::max(18, skinShade.b / 2 - 20)},
                       40);
    look.Steps << step(KitStep::Eyeshadow, pick(shadows[depth]), 45 + random(30));
    KitStepSettings liner = step(KitStep::Eyeliner, {30, 24, 26}, 45 + random(35));
    // Gives 1 or 2; the widest line, 3, is left to the fixed looks.
    liner.LinerWidth = 1 + random(2);
    liner.LinerWing = random(2) == 1;
    look.Steps << liner;
    look.Steps << step(KitStep::Mascara, {20, 16, 18}, 60 + random(30));
    look.Steps << step(KitStep::Blush, pick(cheeks[depth]), 40 + random(25));
    KitStepSettings lipstick = step(KitStep::Lipstick, pick(lips[depth]), 50 + random(35));
    // The cast relies on 0, 1 and 2 being valid LipFinish values.
    lipstick.Finish = LipFinish(random(3));
    look.Steps << lipstick;
    return look;
}
