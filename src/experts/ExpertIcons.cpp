/*
 * Looks up icons and cursors in the shared tables; a shape's icon name comes from its file name,
 * so number 4 asks for "shape-rect".
 */
#include "ExpertIcons.h"

#include "Cursors.h"
#include "ExpertPictures.h"
#include "Icons.h"

#include <QString>

QIcon ExpertIcon(const char* name)
{
    return Icons::icon(QString::fromLatin1(name));
}

QIcon ShapeIcon(int shapeNumber)
{
    return Icons::icon(QStringLiteral("shape-") +
                       QString::fromLatin1(ShapeByNumber(shapeNumber).name).toLower());
}

void RegisterEraserCursors(CursorTable& cursors)
{
    Cursors::registerFaceExpertCursors(cursors);
}
