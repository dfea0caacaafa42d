#include "GalleryStore.h"

#include "InstallLayout.h"
#include "Utils.h"

#include <QDir>
#include <QFileInfo>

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
    for (const QChar c : stem) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const int number = stem.toInt(&ok, 10);
    return ok ? number : 0;
}

QString GalleryFileName(const QString& folder, int number)
{
    const QString digits = QString::number(number);
    const QString name = number >= 0 && number <= 9999 ? Utils::ZeroPad(digits, 4) : digits;
    return Utils::WithTrailingBackslash(folder) + name + QStringLiteral(".jpg");
}

int NextFreeGalleryNumber(const QString& folder, int last)
{
    for (int number = std::max(last, 0); number < INT_MAX;) {
        ++number;
        if (!QFileInfo::exists(GalleryFileName(folder, number)))
            return number;
    }
    return -1;
}

QImage ComposeGalleryPicture(const QImage& face, const QImage& overlay,
                             std::optional<QRgb> transparent)
{
    QImage result = face.convertToFormat(QImage::Format_RGB32);
    if (result.isNull() || overlay.isNull())
        return result;

    const QImage hair = overlay.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(result.width(), hair.width());
    const int height = std::min(result.height(), hair.height());
    const QRgb key = transparent ? (*transparent & RGB_MASK) : 0;
    for (int y = 0; y < height; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(hair.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (transparent && (from[x] & RGB_MASK) == key)
                continue;
            to[x] = from[x] | 0xFF000000u;
        }
    }
    return result;
}

} // namespace GalleryStore
