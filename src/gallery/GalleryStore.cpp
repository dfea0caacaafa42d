/*
 * Names, numbers and composes gallery pictures, but writes no file itself. A start number is read
 * from the file names on disk, and the next free one is found by counting up and testing each name
 * that GalleryFileName builds. Nothing reserves the number returned: until its file exists, the
 * same call gives the same number again. The two picture functions return new images and leave
 * their inputs unchanged.
 */
#include "GalleryStore.h"

#include "HairCompositor.h"

#include "InstallLayout.h"
#include "Utils.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace GalleryStore {

QString GalleryFolder(const QString& installDir)
{
    return InstallLayout::ProgramSubfolder(Utils::WithTrailingBackslash(installDir),
                                           QLatin1String(kFolderName));
}

int StartupGalleryNumber(const QString& folder)
{
    const QString stem = Utils::FileBaseName(Utils::LastFileName(folder, QStringLiteral("*.jpg")));
    if (stem.isEmpty())
        return 0;
    // toInt would also accept a sign, so "-5" or "+5" is turned away here; "0042" passes and gives
    // 42.
    for (const QChar c : stem) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const int number = stem.toInt(&ok, 10);
    // A digit string too large for an int fails the conversion and counts as 0.
    return ok ? number : 0;
}

QString GalleryFileName(const QString& folder, int number)
{
    const QString digits = QString::number(number);
    // 7 becomes "0007" and 12345 stays "12345".
    const QString name = number >= 0 && number <= 9999 ? Utils::ZeroPad(digits, 4) : digits;
    return Utils::WithTrailingBackslash(folder) + name + QStringLiteral(".jpg");
}

int NextFreeGalleryNumber(const QString& folder, int last)
{
    return NextFreeGalleryNumber(QStringList{folder}, last);
}

int StartupGalleryNumber(const QStringList& folders)
{
    int number = 0;
    for (const QString& folder : folders)
        number = std::max(number, StartupGalleryNumber(folder));
    return number;
}

int NextFreeGalleryNumber(const QStringList& folders, int last)
{
    const auto taken = [&folders](int number) {
        return std::any_of(folders.cbegin(), folders.cend(), [number](const QString& folder) {
            return QFileInfo::exists(GalleryFileName(folder, number));
        });
    };
    // The limit is tested before the increment, so the count cannot overflow, and a last number of
    // INT_MAX gives -1 at once. A negative last number starts the search at 1. With last = 7,
    // 0008.jpg in one folder and 0009.jpg in another, the result is 10.
    for (int number = std::max(last, 0); number < INT_MAX;) {
        ++number;
        if (!taken(number))
            return number;
    }
    return -1;
}

QImage SideBySidePicture(const QImage& before, const QImage& after)
{
    if (before.isNull() || after.isNull())
        return QImage();
    // Two faces 228 pixels wide give 228 + 4 + 228 = 460 columns.
    QImage result(before.width() + kSideBySideGap + after.width(),
                  std::max(before.height(), after.height()), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, before.convertToFormat(QImage::Format_RGB32));
    painter.drawImage(before.width() + kSideBySideGap, 0,
                      after.convertToFormat(QImage::Format_RGB32));
    return result;
}

QImage ComposeGalleryPicture(const QImage& face, const QImage& overlay,
                             std::optional<QRgb> transparent, const QRectF& placement, bool smooth)
{
    // The overlay as the screen draws it: the transparent colour's pixels cleared.
    const QImage hair = transparent && !overlay.isNull()
                            ? HairCompositor::MaskKeyed(overlay, *transparent, {})
                            : overlay;
    // The colour is cleared before the hair is scaled, because smooth scaling would blend it into
    // neighbouring pixels, which would then no longer match it exactly.
    return HairCompositor::ComposeHair(face, hair, placement, smooth);
}

} // namespace GalleryStore
