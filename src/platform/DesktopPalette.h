#pragma once

#include <QPalette>

class QGuiApplication;

// The desktop's light or dark preference (the freedesktop "color-scheme" setting: 0 no
// preference, 1 prefer dark, 2 prefer light). A desktop whose platform theme hands Qt its
// palette (KDE's colour schemes, qt6ct) needs nothing of this; one that only states the
// preference (GNOME and others through the settings portal) gets a dark palette from here.
namespace DesktopPalette {

// A dark palette in the colours of the Fusion style's dark look.
QPalette dark();

// Follows a stated preference: dark makes a light palette dark; no preference or light puts
// back the palette this replaced. A palette that is dark already is left alone.
void followScheme(QGuiApplication& application, uint scheme);

// Asks the desktop's settings portal for the preference, without waiting for the answer, and
// follows it from then on as it changes. Nothing happens without a session bus or a portal.
void followDesktop(QGuiApplication& application);

} // namespace DesktopPalette
