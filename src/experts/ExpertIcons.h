#pragma once

#include <QIcon>

class CursorTable;

// The pictures of the experts' tool buttons and the eraser cursors.

// A tool button icon by its name ("open", "zoom-out", "rotate", "undo", ...).
QIcon ExpertIcon(const char* name);
// The icon of face shape 1..5 (icon numbers 8..12).
QIcon ShapeIcon(int shapeNumber);
// Registers the three eraser cursors under the numbers 101, 102 and 103.
void RegisterEraserCursors(CursorTable& cursors);
