#pragma once

class ModalRunner;
class QDialog;
class QWidget;

// The rotation dialog and the category dialog are made once, with the main window as their
// parent, and shared by both experts. Opened from an expert they are that expert's dialogs:
// the window system keeps them above the expert, they open centred on it, and when they close
// the expert has the keyboard again, with the focus where it was. Otherwise the keys meant for
// the expert's frame would go to the main window behind it.

// Runs Dialog modally (through Modal when given) as a dialog of Owner's window and returns its
// modal result.
int ExecOver(QDialog& dialog, QWidget& owner, ModalRunner* modal);

// Moves Window so that it lies centred on Owner's window, inside the available area of the
// screen Owner is on.
void CentreOver(QWidget& window, const QWidget& owner);
