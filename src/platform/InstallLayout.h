#pragma once

#include <QString>

class QSettings;

// The fixed folder layout below the install directory and the names of numbered pictures.
namespace InstallLayout {

// The folder of the running program file (symbolic links resolved), with a trailing separator.
QString programInstallDir();

// The list of the installed files with their sizes ("SIZE PATH" lines, paths relative with "/"),
// written by the installation into the install directory.
inline constexpr const char* kManifestName = "Lumisage.manifest";

// True when InstallDir holds a whole installation of Lumisage: its list of installed files, both
// program files as that list gives them (regular files of the listed sizes, not links), the model
// faces it lists, and the folders Faces, Shapes, Help and the five category folders. A program
// file copied anywhere on its own is not an installation; the staged one a build makes is.
bool IsInstallation(const QString& installDir);

// Folder name of a hairstyle category 1..5 ("Short", "Medium", "Long", "Char", "Male");
// empty for any other number.
QString HairCategoryName(int category);
// Root (with trailing separator) followed by the category's folder name, no trailing separator.
QString HairCategoryFolder(const QString& root, int category);
// InstallDir + Name + separator.
QString ProgramSubfolder(const QString& installDir, const QString& name);
// Full path of a numbered hairstyle picture: InstallDir + category folder + "/007.jpg".
QString HairstyleFileName(const QString& installDir, int category, int number);

// The face the main window shows at start: the stored face file when it is there, otherwise the
// default face, Faces/Vessa.eff in InstallDir (given with its trailing separator).
QString StartFaceFile(const QString& installDir, const QString& storedFaceFile);

// The desktop's id of the program, under which a Wayland desktop finds the window's menu entry,
// name and icon: the package's entry "com.korvane.Lumisage" (/usr/share/applications), or, for an
// installation of one's own (it has its list of installed files), the entry of the program group
// that installation writes, "Lumisage/Lumisage.desktop", whose id is "Lumisage-Lumisage".
inline constexpr const char* kPackageDesktopId = "com.korvane.Lumisage";
inline constexpr const char* kGroupDesktopId = "Lumisage-Lumisage";
QString DesktopFileId(const QString& installDir);

// The settings store of the program: organisation "Korvane", application "Lumisage".
inline constexpr const char* kOrganisation = "Korvane";
inline constexpr const char* kApplication = "Lumisage";
inline constexpr const char* kInstallDirValue = "InstallDir";
inline constexpr const char* kFaceFileValue = "FaceFile";

} // namespace InstallLayout
