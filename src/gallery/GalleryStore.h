#pragma once

#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

// The gallery folder and its numbered pictures: "0001.jpg", "0002.jpg", ... below the install
// directory's "Preview" folder, each a JPEG of quality 90 holding the face with the hairstyle.
namespace GalleryStore {

inline constexpr int kJpegQuality = 90;
inline constexpr const char* kFolderName = "Preview";

// The gallery folder of an install directory, with a trailing separator.
QString GalleryFolder(const QString& installDir);

// The gallery number the program starts counting from: the base name of the last "*.jpg" file
// of the folder as a decimal integer; 0 for an empty or missing folder, or when that name is
// not a non-negative decimal number.
int StartupGalleryNumber(const QString& folder);

// Folder (with or without trailing separator) + the number as four zero-filled digits + ".jpg".
// Numbers past 9999 keep all their digits, so they never fold back onto an existing name.
QString GalleryFileName(const QString& folder, int number);

// The first number after Last whose gallery file does not exist yet. A gallery picture never
// replaces a file: a folder whose last name was not a number, or files copied in behind the
// program's back, only make the count skip ahead. Returns -1 when no number is left.
int NextFreeGalleryNumber(const QString& folder, int last);

// The same for a gallery whose numbers must also pass those of other folders (the read-only
// installation's gallery beside the user's): the start number is the largest of the folders',
// and a number is free only when no folder holds its file.
int StartupGalleryNumber(const QStringList& folders);
int NextFreeGalleryNumber(const QStringList& folders, int last);

// The picture a gallery entry holds: a copy of the face with the hair overlay laid on it as
// the face view shows it. Placement is where the overlay lies over the face picture, in face
// picture pixels; the overlay is scaled to it as on screen: whole pixels repeated or dropped,
// never blended, unless Smooth (the natural hair is scaled smoothly). Overlay pixels of the
// transparent colour (compared without alpha) are left out, every other overlay pixel covers the
// face pixel under it (an overlay with an alpha channel of its own is laid on as it is drawn on
// screen). A null overlay or an empty placement draws nothing. The result is Format_RGB32 and has
// the size of the face.
QImage ComposeGalleryPicture(const QImage& face, const QImage& overlay,
                             std::optional<QRgb> transparent, const QRectF& placement,
                             bool smooth = false);

// Two pictures side by side, `before` on the left, with kSideBySideGap white columns between
// them; the shorter one sits at the top on white. Format_RGB32; null when either is null.
inline constexpr int kSideBySideGap = 4;
QImage SideBySidePicture(const QImage& before, const QImage& after);

} // namespace GalleryStore
