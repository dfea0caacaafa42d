#include "Cursors.h"

#include "CursorTable.h"

#include <QBitmap>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>
#include <functional>
#include <utility>

namespace Cursors {

namespace {

constexpr int kSize = 32;

struct Spec
{
    const char* name;
    QPoint hotSpot;
    std::function<void(QPainter&)> draw;
};

// Shapes are white with a black outline, so they show on light and dark pictures alike.
void outlined(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
}

QPolygon rotated(const QPolygonF& shape, double degrees, QPointF origin)
{
    const double r = degrees * M_PI / 180.0;
    QPolygon out;
    for (const QPointF& pt : shape) {
        const double x = pt.x() * std::cos(r) - pt.y() * std::sin(r) + origin.x();
        const double y = pt.x() * std::sin(r) + pt.y() * std::cos(r) + origin.y();
        out << QPoint(int(std::lround(x)), int(std::lround(y)));
    }
    return out;
}

// The classic pointer with its tip on (0, 0).
void arrow(QPainter& p)
{
    outlined(p);
    p.drawPolygon(QPolygon{{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}});
}

// A small mouth outline: upper lip with its bow and the lower lip.
void lips(QPainter& p, QPoint at, int w)
{
    const int h = w / 2;
    QPainterPath path;
    path.moveTo(at.x(), at.y() + h / 2);
    path.cubicTo(at.x() + w * 0.2, at.y(), at.x() + w * 0.35, at.y(), at.x() + w * 0.5,
                 at.y() + h * 0.25);
    path.cubicTo(at.x() + w * 0.65, at.y(), at.x() + w * 0.8, at.y(), at.x() + w, at.y() + h / 2);
    path.cubicTo(at.x() + w * 0.75, at.y() + h * 1.1, at.x() + w * 0.25, at.y() + h * 1.1, at.x(),
                 at.y() + h / 2);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path);
    p.drawLine(at.x() + 1, at.y() + h / 2, at.x() + w - 1, at.y() + h / 2);
}

// A tool lying from the bottom-right towards its working end at the top-left.
void pencil(QPainter& p, int width, bool darkTip)
{
    const double half = width / 2.0;
    const QPolygonF body{{6, -half}, {28, -half}, {28, half}, {6, half}};
    const QPolygonF tip{{0, 0}, {6, -half}, {6, half}};
    const QPointF origin(0, 0);
    outlined(p);
    p.drawPolygon(rotated(body, 45, origin));
    p.drawPolygon(rotated(tip, 45, origin));
    // Grooves along the body and the end cap.
    p.drawLine(rotated({{8, 0}, {27, 0}}, 45, origin).at(0),
               rotated({{8, 0}, {27, 0}}, 45, origin).at(1));
    p.drawPolygon(rotated(QPolygonF{{24, -half}, {28, -half}, {28, half}, {24, half}}, 45, origin));
    if (darkTip) {
        p.setBrush(Qt::black);
        p.drawPolygon(rotated(QPolygonF{{0, 0}, {3, -half / 2}, {3, half / 2}}, 45, origin));
    } else {
        p.drawPoint(0, 0);
        p.drawPoint(1, 1);
    }
}

// A paint brush: bristles of the given width at the top-left, metal ferrule, long handle.
void brush(QPainter& p, int bristleWidth)
{
    const double half = bristleWidth / 2.0;
    const QPointF origin(half * 0.7, half * 0.7);
    outlined(p);
    const double len = bristleWidth + 3;
    // Handle and ferrule along the diagonal, away from the bristles.
    p.drawPolygon(
        rotated(QPolygonF{{len + 5, -2}, {40, -1.5}, {40, 1.5}, {len + 5, 2}}, 45, origin));
    p.drawPolygon(rotated(
        QPolygonF{{len - 1, -half}, {len + 5, -2.5}, {len + 5, 2.5}, {len - 1, half}}, 45, origin));
    // Bristles: rounded at the working end, which carries the hot spot.
    QPainterPath bristles;
    bristles.moveTo(len - 1, -half);
    bristles.lineTo(half * 0.9, -half);
    bristles.quadTo(-half * 0.9, 0, half * 0.9, half);
    bristles.lineTo(len - 1, half);
    bristles.closeSubpath();
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.rotate(45);
    p.setBrush(Qt::black);
    p.drawPath(t.map(bristles));
    // One light line along the bristles gives them a direction.
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(t.map(QLineF(half + 1, 0, len - 3, 0)));
}

void lipstick(QPainter& p)
{
    const QPointF origin(0, 0);
    outlined(p);
    // Case, collar, then the slanted stick with its point at (0, 0).
    p.drawPolygon(rotated(QPolygonF{{15, -5}, {31, -5}, {31, 5}, {15, 5}}, 45, origin));
    p.drawPolygon(rotated(QPolygonF{{11, -4}, {15, -4}, {15, 4}, {11, 4}}, 45, origin));
    p.setBrush(Qt::black);
    p.drawPolygon(rotated(QPolygonF{{0, 0}, {11, -3}, {11, 3}, {5, 3}}, 45, origin));
    p.setPen(Qt::black);
    p.drawPoint(0, 0);
    p.setPen(Qt::white);
    p.drawLine(rotated({{20, -3}, {29, -3}}, 45, origin).at(0),
               rotated({{20, -3}, {29, -3}}, 45, origin).at(1));
}

void eyes(QPainter& p)
{
    // The cross-hair: its centre is the hot spot in the corner.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(0, 0, 10, 0);
    p.drawLine(0, 0, 0, 10);
    p.drawArc(QRect(-5, -5, 10, 10), 270 * 16, 90 * 16);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(0, 0, 10, 0);
    p.drawLine(0, 0, 0, 10);
    p.drawArc(QRect(-5, -5, 10, 10), 270 * 16, 90 * 16);
    // An eye: almond outline, iris and pupil.
    QPainterPath almond;
    almond.moveTo(9, 21);
    almond.quadTo(20, 9, 31, 21);
    almond.quadTo(20, 33, 9, 21);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(almond);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(20, 21), 5, 5);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    p.drawRect(18, 18, 1, 1);
    // Lashes on the upper lid.
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(14, 15, 13, 12);
    p.drawLine(20, 13, 20, 10);
    p.drawLine(26, 15, 27, 12);
}

void hairBrush(QPainter& p)
{
    const QPointF origin(0, 0);
    outlined(p);
    // A paddle brush: head near the hot spot, handle towards the bottom-right.
    p.drawPolygon(rotated(QPolygonF{{16, -2.5}, {31, -2}, {31, 2}, {16, 2.5}}, 45, origin));
    QTransform t;
    t.rotate(45);
    QPainterPath head;
    head.addRoundedRect(QRectF(1, -6, 16, 12), 5, 5);
    p.drawPath(t.map(head));
    p.setPen(Qt::black);
    for (int x = 4; x <= 14; x += 3)
        for (int y = -3; y <= 3; y += 3)
            p.drawPoint(t.map(QPointF(x, y)).toPoint());
    p.drawPoint(0, 0);
}

void fourWayArrow(QPainter& p)
{
    outlined(p);
    QPolygon shape;
    // One arm, turned four times about the centre (15, 15).
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QPolygonF arm{{-2, -4}, {-2, -10}, {-5, -10}, {0, -15}, {5, -10}, {2, -10}, {2, -4}};
        shape += rotated(arm, quarter * 90, QPointF(15, 15));
    }
    p.drawPolygon(shape);
}

void disc(QPainter& p, int diameter)
{
    outlined(p);
    if (diameter <= 5) {
        // So small a circle is drawn pixel by pixel to stay round.
        p.drawRect(0, 1, 4, 2);
        p.drawRect(1, 0, 2, 4);
        p.setPen(Qt::white);
        p.drawPoint(2, 2);
        p.drawLine(1, 2, 3, 2);
        p.drawLine(2, 1, 2, 3);
        return;
    }
    p.drawEllipse(QRect(0, 0, diameter - 1, diameter - 1));
}

const QList<Spec>& specs()
{
    static const QList<Spec> all{
        {"OUTLINE",
         {0, 0},
         [](QPainter& p) {
             arrow(p);
             lips(p, {12, 18}, 19);
         }},
        {"PENCIL", {0, 0}, [](QPainter& p) { pencil(p, 7, false); }},
        {"BRUSH_MID", {3, 3}, [](QPainter& p) { brush(p, 7); }},
        {"BRUSH_BIG", {7, 7}, [](QPainter& p) { brush(p, 15); }},
        {"BRUSH_HAIR", {0, 0}, hairBrush},
        {"LIP_STICK", {0, 0}, lipstick},
        {"LIP_LINE",
         {0, 0},
         [](QPainter& p) {
             pencil(p, 5, true);
             lips(p, {15, 2}, 15);
         }},
        {"EYES", {0, 0}, eyes},
        {"SIZE", {15, 15}, fourWayArrow},
        {"BRUSH1", {2, 2}, [](QPainter& p) { disc(p, 5); }},
        {"BRUSH2", {5, 5}, [](QPainter& p) { disc(p, 11); }},
        {"BRUSH3", {10, 10}, [](QPainter& p) { disc(p, 21); }},
    };
    return all;
}

const Spec* find(const QString& name)
{
    for (const Spec& spec : specs()) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

} // namespace

QStringList names()
{
    QStringList result;
    for (const Spec& spec : specs())
        result.append(QString::fromLatin1(spec.name));
    return result;
}

QImage picture(const QString& name)
{
    const Spec* spec = find(name);
    if (!spec)
        return QImage();
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        spec->draw(painter);
    }
    // Monochrome: every pixel black, white or transparent.
    for (int y = 0; y < kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) < 128)
                line[x] = qRgba(0, 0, 0, 0);
            else
                line[x] = qGray(c) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image;
}

QPoint hotSpot(const QString& name)
{
    const Spec* spec = find(name);
    return spec ? spec->hotSpot : QPoint();
}

QCursor cursor(const QString& name)
{
    const QImage image = picture(name);
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    // Bitmap and mask make a true two-colour cursor on every window system.
    QImage bits(kSize, kSize, QImage::Format_Mono);
    QImage mask(kSize, kSize, QImage::Format_Mono);
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    bits.fill(0);
    mask.fill(0);
    // Mono rows hold eight pixels a byte, the first in the highest bit.
    for (int y = 0; y < kSize; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* bitsLine = bits.scanLine(y);
        uchar* maskLine = mask.scanLine(y);
        for (int x = 0; x < kSize; ++x) {
            const QRgb c = in[x];
            const uchar bit = uchar(0x80u >> (x & 7));
            if (qAlpha(c) != 0) {
                maskLine[x >> 3] |= bit;
                if (qRed(c) == 0)
                    bitsLine[x >> 3] |= bit;
            }
        }
    }
    const QPoint hot = hotSpot(name);
    return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hot.x(), hot.y());
}

void registerMainWindowCursors(CursorTable& table)
{
    // The order the main window has always registered them in; the hair brush comes twice.
    const QList<QPair<int, const char*>> order{
        {crOutline, "OUTLINE"},      {crPencil, "PENCIL"},
        {crBrushMid, "BRUSH_MID"},   {crBrushBig, "BRUSH_BIG"},
        {crBrushHair, "BRUSH_HAIR"}, {crLipStick, "LIP_STICK"},
        {crLipLine, "LIP_LINE"},     {crEyes, "EYES"},
        {crBrushHair, "BRUSH_HAIR"}, {crSize, "SIZE"},
    };
    // Drawn when first shown: most sessions never pick most of them up.
    for (const auto& [number, name] : order)
        table.registerCursor(number, CursorTable::Maker([name = QString::fromLatin1(name)] {
                                 return cursor(name);
                             }));
}

void registerFaceExpertCursors(CursorTable& table)
{
    // Drawn when first shown, as the main window's are.
    for (const auto& [number, name] : {std::pair{crBrush1, "BRUSH1"}, std::pair{crBrush2, "BRUSH2"},
                                       std::pair{crBrush3, "BRUSH3"}})
        table.registerCursor(number, CursorTable::Maker([name = QString::fromLatin1(name)] {
                                 return cursor(name);
                             }));
}

} // namespace Cursors
