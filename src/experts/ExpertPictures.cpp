/*
 * Holds the picture, file name and keyboard helpers that the experts share. The picture helpers
 * treat a control's geometry as its place on a common surface, so pixels are carried between
 * pictures by where their controls overlap, and resampling first makes a picture as large as its
 * control so that one pixel matches one unit of that surface. The file helpers build names for the
 * shape files and hairstyles and choose where an Open dialog starts. The key helpers return true
 * when a key was used, so that the caller can stop it there.
 */
#include "ExpertPictures.h"
#include "HelpService.h"

#include "ImageIO.h"
#include "InstallLayout.h"
#include "PictureControl.h"
#include "PixelOps.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSet>
#include <QStandardPaths>

// Numbers start at 1, the array at 0. A number out of range gives the first shape, so the
// reference returned is valid for any input.
const FaceShape& ShapeByNumber(int number)
{
    if (number < 1 || number > static_cast<int>(ShapeNames.size()))
        return ShapeNames[0];
    return ShapeNames[static_cast<size_t>(number - 1)];
}

// The file name is appended directly, so ProgramSubfolder has to return a path ending in a
// separator. The same holds for the two functions below.
QString ShapeTemplateFile(const QString& installDir, int shapeNumber)
{
    return InstallLayout::ProgramSubfolder(installDir, QStringLiteral("Shapes")) +
           QStringLiteral("Shape") + QLatin1String(ShapeByNumber(shapeNumber).name) +
           QStringLiteral(".bmp");
}

QString ShapeFeaturesFile(const QString& installDir, int shapeNumber)
{
    return InstallLayout::ProgramSubfolder(installDir, QStringLiteral("Shapes")) +
           QStringLiteral("Shape") + QLatin1String(ShapeByNumber(shapeNumber).name) +
           QStringLiteral(".txt");
}

QString ShapeMaskFile(const QString& installDir, int shapeNumber)
{
    return InstallLayout::ProgramSubfolder(installDir, QStringLiteral("Shapes")) +
           QStringLiteral("MaskGray") + QLatin1String(ShapeByNumber(shapeNumber).name) +
           QStringLiteral(".bmp");
}

// Both bounds must be in the same coordinates. With the source at (10,10) and the target at
// (50,30), each 100 by 100, the overlap is 60 by 80 at (50,30); copying starts at column 40, row
// 20 of the source and at column 0, row 0 of the target.
void CopyOverlap(const QImage& source, const QRect& sourceBounds, QImage& target,
                 const QRect& targetBounds)
{
    // A missing target becomes a white canvas of the target's size, even if nothing is copied into
    // it afterwards.
    if (target.isNull() && !targetBounds.isEmpty()) {
        target = QImage(targetBounds.size(), QImage::Format_RGB32);
        target.fill(Qt::white);
    }
    if (target.isNull() || source.isNull())
        return;
    // The row copy below works on whole QRgb values, so both pictures need 32 bits a pixel.
    if (target.format() != QImage::Format_RGB32)
        target = target.convertToFormat(QImage::Format_RGB32);
    const QImage src = source.format() == QImage::Format_RGB32
                           ? source
                           : source.convertToFormat(QImage::Format_RGB32);

    // Only what both controls cover, and only pixels that both pictures really hold.
    QRect r = sourceBounds.intersected(targetBounds);
    // A picture may be smaller than its control; without these two cuts the loop would read or
    // write past the end of a row or of the image.
    r &= QRect(sourceBounds.topLeft(), src.size());
    r &= QRect(targetBounds.topLeft(), target.size());
    if (r.isEmpty())
        return;

    const int sx = r.left() - sourceBounds.left();
    const int tx = r.left() - targetBounds.left();
    // QRect's bottom() is the last row inside the rectangle, hence the comparison with <=.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(src.constScanLine(y - sourceBounds.top())) + sx;
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y - targetBounds.top())) + tx;
        std::copy(from, from + r.width(), to);
    }
}

void CopyOverlap(const PictureControl& source, PictureControl& target)
{
    // Works on a copy and hands it back through setPicture, so the control learns of the change.
    QImage picture = target.picture();
    CopyOverlap(source.picture(), source.geometry(), picture, target.geometry());
    target.setPicture(picture);
}

bool WithinPictureLimits(QSize size)
{
    // Widened to 64 bits before multiplying: 50000 × 50000 is 2,500,000,000, more than a 32-bit
    // int holds.
    return size.width() <= ImageIO::kMaxSide && size.height() <= ImageIO::kMaxSide &&
           static_cast<qint64>(size.width()) * size.height() <= ImageIO::kMaxPixels;
}

// True also when there was nothing to do: no picture, an empty control or sizes that already
// agree. On false the picture is untouched, and the reason is written if error is not null.
bool ResampleToControl(PictureControl& workingPicture, QString* error)
{
    const QImage& picture = workingPicture.picture();
    const QSize size = workingPicture.size();
    if (picture.isNull() || size.isEmpty() || picture.size() == size)
        return true;
    // Checked before resampling, so that an oversized frame is turned down without allocating the
    // result.
    if (!WithinPictureLimits(size)) {
        if (error) {
            *error = QCoreApplication::translate(
                         "ExpertPictures",
                         "The picture in the frame is too large (%1 × %2 pixels). Make the "
                         "frame smaller.")
                         .arg(size.width())
                         .arg(size.height());
        }
        return false;
    }
    QImage resampled = PixelOps::resample(picture, size, PixelOps::ResampleFilter::Lanczos3);
    if (resampled.size() != size) {
        // Out of memory: the photograph stays as it is rather than becoming nothing.
        if (error) {
            *error = QCoreApplication::translate(
                         "ExpertPictures",
                         "There is not enough memory to resample the picture to %1 × %2 pixels.")
                         .arg(size.width())
                         .arg(size.height());
        }
        return false;
    }
    workingPicture.setPicture(resampled);
    return true;
}

QImage CutOut(const PictureControl& workingPicture, const QRect& bounds)
{
    // Starts as a null image, which makes CopyOverlap create a white one of the size of bounds.
    // Parts of bounds outside the photograph therefore stay white, and empty bounds give a null
    // image.
    QImage result;
    CopyOverlap(workingPicture.picture(), workingPicture.geometry(), result, bounds);
    return result;
}

void ApplyCarvingMask(QImage& face, const QImage& mask)
{
    if (face.isNull() || mask.isNull())
        return;
    const QImage m =
        mask.format() == QImage::Format_RGB32 ? mask : mask.convertToFormat(QImage::Format_RGB32);
    // The mask's bottom-left pixel supplies the transparent colour. It is read from the converted
    // copy, so that it is in the same format as the pixels it is compared with.
    PixelOps::drawTransparent(face, m, QPoint(0, 0), m.pixel(0, m.height() - 1));
}

QString ChangeFileExt(const QString& path, const QString& extension)
{
    // The dot is looked for in the name alone, so one in a folder name does not count: "a.b/photo"
    // with ".bmp" gives "a.b/photo.bmp". The extension is passed with its dot.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path + extension;
    return path.left(path.size() - (name.size() - dot)) + extension;
}

int NextHairstyleNumber(const QString& folder)
{
    return NextHairstyleNumber(QStringList{folder});
}

// The search starts at the number of JPEG files in all the folders together and goes up past taken
// names. With 000, 001 and 003 present it starts at 3, finds that taken and returns 4; the gap at
// 002 is not filled.
int NextHairstyleNumber(const QStringList& folders)
{
    int number = 0;
    // Every name in the folders, files and folders alike, in lower case: a name that exists in
    // any letter case is taken.
    QSet<QString> taken;
    for (const QString& folder : folders) {
        number += Utils::CountFiles(folder, QStringLiteral("*.jpg"));
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            taken.insert(entry.toLower());
    }
    while (taken.contains(QFileInfo(HairstylePath(QString(), number)).fileName().toLower()))
        ++number;
    return number;
}

QString HairstylePath(const QString& folder, int number)
{
    // Shorter numbers are padded to three digits, longer ones kept whole: 7 gives "007.jpg" and
    // 1234 gives "1234.jpg".
    QString digits = QString::number(number);
    if (digits.size() < 3)
        digits = Utils::ZeroPad(digits, 3);
    return folder + QDir::separator() + digits + QStringLiteral(".jpg");
}

QString PhotoOpenFilter()
{
    // Each row is a caption and its patterns. The macro only marks the caption for translation;
    // the lookup happens in the loop at each call, so it follows the language then in use.
    static const char* const entries[][2] = {
        {QT_TRANSLATE_NOOP("PhotoOpenFilter",
                           "All graphics (*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;"
                           "*.png;*.wmf;*.emf;*.tga;*.targa;*.vda;;*.vst;*.pix;)"),
         "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.png;*.wmf;*.emf;*.tga;"
         "*.targa;*.vda;;*.vst;*.pix;"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "TIFF Bitmap (TIF;TIFF)"), "*.tif;*.tiff"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "CompuServe Bitmap (GIF)"), "*.gif"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "JPEG Bitmap (JPG;JPEG;JPE)"), "*.jpg;*.jpeg;*.jpe"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "PaintBrush (PCX)"), "*.pcx"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "Windows Bitmap (BMP;DIB;RLE)"), "*.bmp;*.dib;*.rle"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "Portable Network Graphics (PNG)"), "*.png"},
        {QT_TRANSLATE_NOOP("PhotoOpenFilter", "Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)"),
         "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"},
    };
    QStringList parts;
    for (const auto& entry : entries) {
        parts.append(QCoreApplication::translate("PhotoOpenFilter", entry[0]));
        parts.append(QString::fromLatin1(entry[1]));
    }
    // Captions and patterns alternate, so eight rows give sixteen parts between bars; a row
    // lacking one half would shift all that follow.
    return parts.join(QLatin1Char('|'));
}

QString PhotoOpenFolder(const QString& lastPhotoFileName)
{
    const QString folder = QFileInfo(lastPhotoFileName).absolutePath();
    if (!lastPhotoFileName.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    // The system may name a pictures folder that does not exist, so it is tested before the home
    // folder is used instead.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
}

bool ExpertShortcut(int key, Qt::KeyboardModifiers modifiers, const std::function<void()>& open,
                    HelpService* help, const std::function<void()>& undo)
{
    // Drops flags such as the keypad's, so that they do not spoil the exact comparison with Ctrl.
    // Ctrl+Shift+O still does not count as Ctrl+O.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_O && held == Qt::ControlModifier) {
        open();
        return true;
    }
    // The hidden edit box that holds the keyboard for the frame would take Ctrl+Z as its own.
    if (key == Qt::Key_Z && held == Qt::ControlModifier && undo) {
        undo();
        return true;
    }
    // Used up even without a help service, and whatever modifiers are held. The page is the one
    // TFormOpenFace shows as kFacesHelpContext.
    if (key == Qt::Key_F1) {
        if (help)
            help->showContext(9);
        return true;
    }
    return false;
}

bool ExpertKeyPress(QObject* watched, QEvent* event, const QObject* edit,
                    const std::function<bool(int, Qt::KeyboardModifiers)>& formKeyDown,
                    const std::function<void(int, Qt::KeyboardModifiers)>& editKeyDown)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The form has first choice of each key press, whichever object it was meant for; the edit's
    // handler gets only what the form declined.
    if (formKeyDown(key->key(), key->modifiers()))
        return true;
    // Tab and Backtab are let through so that they can still move the focus. Other keys meant for
    // the edit stop here, so it never handles them itself.
    if (watched == edit && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
        editKeyDown(key->key(), key->modifiers());
        return true;
    }
    return false;
}
