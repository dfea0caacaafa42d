#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class HelpService;
class PictureControl;
class QEvent;
class QObject;
class QWidget;

// Picture work shared by the face expert and the hairstyle expert: the face shapes and their
// files, cutting the photograph out under the shape template, the names of new files, and the
// keys of their formatting page.

// One face shape: its number (1..5), the menu caption, the name in its file names and the
// index of its icon.
struct FaceShape
{
    int number;
    const char* caption;
    const char* name;
    int iconIndex;
};

inline constexpr std::array<FaceShape, 5> ShapeNames{{
    {1, "Oval", "Oval", 8},
    {2, "Wide", "Wide", 9},
    {3, "Long", "Long", 10},
    {4, "Rectangle", "Rect", 11},
    {5, "Triangle", "Try", 12},
}};

// The shape of number N (1..5); numbers outside that range give the oval.
const FaceShape& ShapeByNumber(int number);

// The shape template and the carving mask of a shape in the install directory's shapes folder.
QString ShapeTemplateFile(const QString& installDir, int shapeNumber);
QString ShapeMaskFile(const QString& installDir, int shapeNumber);
// Beside the template: where the shape expects the eyes and the mouth ("Shape<Name>.txt").
QString ShapeFeaturesFile(const QString& installDir, int shapeNumber);

// Copies the part of Source (stored pixels, its top-left corner at SourceBounds' top-left)
// that lies inside both SourceBounds and TargetBounds into Target (its top-left corner at
// TargetBounds' top-left). A null Target first becomes a white picture of TargetBounds' size,
// so everything the source does not reach is white. Source pixels beyond Source's own size are
// never read.
void CopyOverlap(const QImage& source, const QRect& sourceBounds, QImage& target,
                 const QRect& targetBounds);
// The same for two picture controls with a common parent.
void CopyOverlap(const PictureControl& source, PictureControl& target);

// Whether a picture of Size lies within the largest picture the program handles, that of the
// picture reader. Every picture the experts make stays within it.
bool WithinPictureLimits(QSize size);

// Resamples the working picture with the Lanczos3 filter to its control's current size, so
// its pixels coincide with what the screen shows. An empty picture or control stays as it is.
// False, with the picture as it was and *error telling why, when the control is larger than
// any picture the program handles or the resampled picture cannot be made.
bool ResampleToControl(PictureControl& workingPicture, QString* error = nullptr);

// The part of the working picture under a rectangle of its parent (the shape template's
// bounds), white where the photograph does not reach. The working picture must already have
// been resampled to its control's size. Null for an empty rectangle.
QImage CutOut(const PictureControl& workingPicture, const QRect& bounds);

// Draws a carving mask over a face picture at (0, 0): the mask's pixels of its bottom-left
// colour leave the face as it is, every other pixel replaces the face's.
void ApplyCarvingMask(QImage& face, const QImage& mask);

// Path with its extension replaced by Extension (".mff"), or Extension appended when the file
// name has none. Dots in folder names do not count.
QString ChangeFileExt(const QString& path, const QString& extension);

// The number a new hairstyle gets in Folder: the count of its ".jpg" files, or, when a file of
// that number exists already (a picture was deleted from the middle of the numbering), the next
// higher number not yet taken. An existing hairstyle is never replaced.
int NextHairstyleNumber(const QString& folder);
// The same for a category that lies in several folders (a read-only installation's and the
// user's own): the count of all their ".jpg" files, past every name any of them holds.
int NextHairstyleNumber(const QStringList& folders);
// Folder + separator + the number with at least three digits + ".jpg".
QString HairstylePath(const QString& folder, int number);

// The filter of the experts' open-picture dialog, in the "Description|patterns|..." form.
QString PhotoOpenFilter();

// Where the open dialog starts: the folder of the last photograph, else the user's pictures
// folder, else home.
QString PhotoOpenFolder(const QString& lastPhotoFileName);

// The keys both experts answer on their formatting page: Ctrl+O runs `open`, Ctrl+Z `undo`
// (what the Undo button does), F1 shows the experts' help topic. True when the key was one of
// them.
bool ExpertShortcut(int key, Qt::KeyboardModifiers modifiers, const std::function<void()>& open,
                    HelpService* help, const std::function<void()>& undo = {});

// Routes a key press watched on an expert window: its own keys first (`formKeyDown`, true when
// taken), then every key but Tab typed into the hidden edit box `edit` goes to `editKeyDown`,
// which moves the frame. True when the event was used.
bool ExpertKeyPress(QObject* watched, QEvent* event, const QObject* edit,
                    const std::function<bool(int, Qt::KeyboardModifiers)>& formKeyDown,
                    const std::function<void(int, Qt::KeyboardModifiers)>& editKeyDown);
