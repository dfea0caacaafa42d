/*
 * Paints a look on a single page from top to bottom: title, the two faces, the hairstyle, then the
 * make-up steps. The running position y ties the blocks together: each draws at y and moves it
 * down by its own height, so their order in the code is their order on paper. Distances are given
 * in points and multiplied by pt, while text heights come from font metrics. The drawRow lambda
 * serves both lists and advances y itself.
 */
#include "LookRecipe.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("LookRecipe", text);
}

QString colourText(const QColor& c)
{
    return QStringLiteral("R %1  G %2  B %3").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

void DrawRecipePage(QPainter& painter, const QRectF& page, int dpi, const LookRecipe& recipe)
{
    // Paired with the restore at the end, so the caller gets back its own pen, brush, font and
    // render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Lengths in points (1/72 inch) on any device.
    const double pt = dpi / 72.0;
    QFont title = painter.font();
    title.setPointSizeF(18);
    title.setBold(true);
    QFont heading = painter.font();
    heading.setPointSizeF(12);
    heading.setBold(true);
    QFont body = painter.font();
    body.setPointSizeF(10);

    double y = page.top();
    painter.setPen(Qt::black);
    painter.setFont(title);
    // Measured for the painter's device, since metrics taken at screen resolution would not fit
    // the spacing on a printer. drawText places the baseline, which is why the ascent is added to
    // y.
    const QFontMetricsF titleMetrics(title, painter.device());
    painter.drawText(QPointF(page.left(), y + titleMetrics.ascent()), tr("My look"));
    y += titleMetrics.height() + 10 * pt;

    // Before | after, side by side at the faces' proportions, with their captions.
    const double gap = 14 * pt;
    // On a page 540 points wide, (540 - 14) / 2 = 263 is capped to 200, and the box becomes 200 x
    // 275.4 points. A 400-point page gives 193 each.
    const double faceWidth = std::min((page.width() - gap) / 2, 200 * pt);
    const QSizeF faceSize(faceWidth, faceWidth * 314.0 / 228.0);
    painter.setFont(body);
    const QFontMetricsF bodyMetrics(body, painter.device());
    const struct
    {
        const QImage* picture;
        QString caption;
    } faces[] = {{&recipe.Before, tr("Before")}, {&recipe.After, tr("After")}};
    for (int i = 0; i < 2; ++i) {
        const QRectF box(QPointF(page.left() + i * (faceWidth + gap), y), faceSize);
        if (!faces[i].picture->isNull()) {
            // The picture keeps its own proportions and sits at the box's top left: a square one
            // in a 200 x 275.4 box is drawn 200 x 200, with the rest blank below. The frame and
            // caption are drawn even when the picture is null.
            const QSizeF fitted =
                QSizeF(faces[i].picture->size()).scaled(faceSize, Qt::KeepAspectRatio);
            painter.drawImage(QRectF(box.topLeft(), fitted), *faces[i].picture);
        }
        painter.setPen(QPen(QColor(160, 160, 160), 0.5 * pt));
        painter.drawRect(box);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(box.left(), box.bottom() + bodyMetrics.ascent() + 3 * pt),
                         faces[i].caption);
    }
    // The caption starts 3 points below the box, so 11 of these 14 points remain clear beneath it.
    y += faceSize.height() + bodyMetrics.height() + 14 * pt;

    const double swatch = 14 * pt;
    // The taller of swatch and text sets the row step, so rows do not overlap with a high font.
    const double line = std::max(swatch, bodyMetrics.height()) + 5 * pt;
    auto drawRow = [&](const QColor& colour, const QString& name, const QString& values) {
        // An invalid colour draws no swatch, yet the text keeps its indent so the columns stay
        // aligned.
        if (colour.isValid()) {
            painter.setPen(QPen(QColor(90, 90, 90), 0.5 * pt));
            painter.setBrush(colour);
            painter.drawRect(QRectF(page.left(), y, swatch, swatch));
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(Qt::black);
        // Centres the text on the swatch: with height 14, ascent 9 and descent 3 the baseline lies
        // at 10, and the text spans 1 to 13.
        const double textY = y + (swatch + bodyMetrics.ascent() - bodyMetrics.descent()) / 2;
        painter.drawText(QPointF(page.left() + swatch + 8 * pt, textY), name);
        painter.drawText(QPointF(page.left() + swatch + 150 * pt, textY), values);
        y += line;
    };

    painter.setFont(heading);
    const QFontMetricsF headingMetrics(heading, painter.device());
    painter.drawText(QPointF(page.left(), y + headingMetrics.ascent()), tr("Hairstyle"));
    y += headingMetrics.height() + 4 * pt;
    painter.setFont(body);
    // An empty category alone means no hairstyle; number, tint and the natural flag are then not
    // looked at.
    if (recipe.HairCategory.isEmpty()) {
        drawRow(QColor(), tr("No hairstyle"), QString());
    } else {
        const QString name = tr("%1, number %2").arg(recipe.HairCategory).arg(recipe.HairNumber);
        QString values = tr("tint %1").arg(colourText(recipe.HairTint));
        if (recipe.NaturalHair)
            values += tr(", natural hair");
        drawRow(recipe.HairTint, name, values);
    }
    y += 8 * pt;

    painter.setFont(heading);
    painter.drawText(QPointF(page.left(), y + headingMetrics.ascent()), tr("Make-up"));
    y += headingMetrics.height() + 4 * pt;
    painter.setFont(body);
    if (recipe.Steps.isEmpty())
        drawRow(QColor(), tr("No make-up"), QString());
    for (const RecipeStep& step : recipe.Steps) {
        // A row that would cross the bottom edge ends the list, and the steps after it are not
        // printed.
        if (y + line > page.bottom())
            break;
        QString values = step.Colour.isValid() ? colourText(step.Colour) : QString();
        // A negative intensity prints nothing, whereas 0 is printed.
        if (step.Intensity >= 0)
            values += tr(", intensity %1 %").arg(step.Intensity);
        if (!step.Detail.isEmpty())
            values += (values.isEmpty() ? QString() : QStringLiteral(", ")) + step.Detail;
        drawRow(step.Colour, step.Name, values);
    }
    painter.restore();
}
