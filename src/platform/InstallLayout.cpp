#include "InstallLayout.h"

#include "Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace InstallLayout {

QString programInstallDir()
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QString dir = exe.isEmpty() ? QCoreApplication::applicationDirPath()
                                : QFileInfo(exe).absolutePath();
    dir = QDir::toNativeSeparators(dir);
    Utils::AddTrailingBackslash(dir);
    return dir;
}

QString HairCategoryName(int category)
{
    switch (category) {
    case 1:
        return QStringLiteral("Short");
    case 2:
        return QStringLiteral("Medium");
    case 3:
        return QStringLiteral("Long");
    case 4:
        return QStringLiteral("Char");
    case 5:
        return QStringLiteral("Male");
    default:
        return QString();
    }
}

QString HairCategoryFolder(const QString& root, int category)
{
    return root + HairCategoryName(category);
}

QString ProgramSubfolder(const QString& installDir, const QString& name)
{
    return Utils::WithTrailingBackslash(installDir) + name + QDir::separator();
}

QString HairstyleFileName(const QString& installDir, int category, int number)
{
    return ProgramSubfolder(installDir, HairCategoryName(category)) +
           Utils::ZeroPad(QString::number(number), 3) + QStringLiteral(".jpg");
}

} // namespace InstallLayout
