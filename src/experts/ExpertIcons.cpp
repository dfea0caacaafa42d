#include "ExpertIcons.h"

#include "CursorTable.h"

QIcon ExpertIcon(const char* name)
{
    Q_UNUSED(name);
    return QIcon();
}

QIcon ShapeIcon(int shapeNumber)
{
    Q_UNUSED(shapeNumber);
    return QIcon();
}

void RegisterEraserCursors(CursorTable& cursors)
{
    Q_UNUSED(cursors);
}
