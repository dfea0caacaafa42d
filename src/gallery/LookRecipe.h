#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

// A look written down, to print or keep as a PDF: the face before and after, the hairstyle with
// its colour, and every make-up step with its colour and strength.
struct RecipeStep
{
    QString Name;
    QColor Colour;
    int Intensity = -1; // percent; -1 for a step that has none (eye colour, pencil, ...)
    QString Detail;     // the look it came with, a finish, a complexion value
};

struct LookRecipe
{
    QImage Before;
    QImage After;
    QString HairCategory; // empty when no hairstyle is on the face
    int HairNumber = -1;
    QColor HairTint;
    bool NaturalHair = false;
    QList<RecipeStep> Steps;
};

// Lays the recipe out on one page: the title, before | after, the hairstyle, then the steps,
// each with a swatch of its colour and its values. `page` is the printable area in the
// painter's device coordinates; sizes follow the device's resolution (`dpi`).
void DrawRecipePage(QPainter& painter, const QRectF& page, int dpi, const LookRecipe& recipe);
