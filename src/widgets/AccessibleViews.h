#pragma once

class QWidget;

// What screen readers and other assistive tools see of the program's own views, which draw
// their content themselves: the thumbnail grids are lists whose pictures are list items with
// a name, the colour boxes are colour choosers whose value is the colour, and the picture
// views are graphics with a description of the picture shown. Made through Qt's
// accessibility interface, once the first of these views is made.
namespace AccessibleViews {

// Registers the interfaces with Qt; every view calls it when it is made.
void install();

// A thumbnail grid's items were added, removed or selected: the tools hear of it while
// accessibility is active.
void itemsChanged(QWidget* view);
void selectionChanged(QWidget* view, int index);
// A colour box's colour changed.
void valueChanged(QWidget* box);

} // namespace AccessibleViews
