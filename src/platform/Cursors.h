#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

class CursorTable;
class QCursor;

// The program's own cursors: 32 x 32, black and white, drawn here and registered once in the
// cursor table under fixed numbers.
namespace Cursors {

enum Number
{
    crDefault = 0,
    crOutline = 50,
    crPencil = 51,
    crBrushMid = 53,
    crBrushBig = 55,
    crLipStick = 56,
    crLipLine = 58,
    crEyes = 59,
    crBrushHair = 60,
    crSize = 61,
    crBrush1 = 101,
    crBrush2 = 102,
    crBrush3 = 103,
};

// Resource names: "OUTLINE", "PENCIL", "BRUSH_MID", "BRUSH_BIG", "BRUSH_HAIR", "LIP_STICK",
// "LIP_LINE", "EYES", "SIZE", "BRUSH1", "BRUSH2", "BRUSH3".
QStringList names();
// The picture of a cursor: 32 x 32, every pixel black, white or transparent. Null for an
// unknown name.
QImage picture(const QString& name);
QPoint hotSpot(const QString& name);
// The cursor itself; the arrow for an unknown name.
QCursor cursor(const QString& name);

// The main window's cursors, numbers 50 to 61.
void registerMainWindowCursors(CursorTable& table);
// The face expert's erasers, numbers 101 to 103.
void registerFaceExpertCursors(CursorTable& table);

} // namespace Cursors
