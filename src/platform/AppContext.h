#pragma once

#include <QString>

class QSettings;
class DialogService;
class ModalRunner;
class HelpService;
class WebOpener;
class PrinterFactory;
class RandomSource;
class CursorTable;

// Everything a window needs from the world outside it. main() builds one with the real
// services; tests build their own with a temporary install directory, a temporary settings
// file and scripted dialogs. Windows never reach for globals.
struct AppContext
{
    // Folder of the program file, with a trailing separator. Every data path starts here.
    QString installDir;
    // Folder of the user's own files (gallery, own faces, own hairstyles), with a trailing
    // separator: empty or the install directory in a per-user installation, the user's data
    // folder when the installation is read-only (see FilePlaces).
    QString userDir;
    // Settings store of "Korvane"/"Lumisage" (values "InstallDir", "FaceFile", ...).
    QSettings* settings = nullptr;
    DialogService* dialogs = nullptr;
    ModalRunner* modal = nullptr;
    HelpService* help = nullptr;
    WebOpener* web = nullptr;
    PrinterFactory* printers = nullptr;
    RandomSource* random = nullptr;
    CursorTable* cursors = nullptr;
};
