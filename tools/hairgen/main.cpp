// lumisage-hairgen OUTROOT CATEGORY...: draws the hairstyle pictures of the named category
// folders ("Short", "Medium", "Long", "Char", "Male") into OUTROOT/<folder>/000.jpg, 001.jpg ...
// (228 x 314, JPEG quality 90).
// lumisage-hairgen --artwork FOLDER: draws the About banner and the program icon.
// lumisage-hairgen --theme-icons ROOT NAME: draws the program icon at every size of an icon
// theme into ROOT (NxN/apps/NAME.png, scalable/apps/NAME.svg).
#include "Artwork.h"
#include "HairRender.h"
#include "HairStyle.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--artwork") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        if (!QDir().mkpath(folder) || !Hair::drawArtwork(folder)) {
            std::fprintf(stderr, "cannot draw the artwork into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--theme-icons") == 0) {
        if (!Hair::drawThemeIcons(QString::fromLocal8Bit(argv[2]),
                                  QString::fromLocal8Bit(argv[3]))) {
            std::fprintf(stderr, "cannot draw the theme icons into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: lumisage-hairgen OUTROOT CATEGORY...\n"
                             "       lumisage-hairgen --artwork FOLDER\n"
                             "       lumisage-hairgen --theme-icons ROOT NAME\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const auto& catalogue = Hair::catalogue();
    for (int a = 2; a < argc; ++a) {
        const Hair::Category* category = nullptr;
        uint32_t categoryIndex = 0;
        for (size_t c = 0; c < catalogue.size(); ++c) {
            if (std::strcmp(catalogue[c].folder, argv[a]) == 0) {
                category = &catalogue[c];
                categoryIndex = uint32_t(c);
            }
        }
        if (!category) {
            std::fprintf(stderr, "no hairstyle category %s\n", argv[a]);
            return 2;
        }
        QDir folder(root.filePath(QString::fromLatin1(category->folder)));
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
            return 1;
        }
        // A numbered picture left over from a longer catalogue would show as a stray style.
        static const QRegularExpression numbered(QStringLiteral("^\\d{3}\\.jpg$"));
        for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
            if (numbered.match(name).hasMatch() &&
                name.left(3).toInt() >= int(category->styles.size()))
                folder.remove(name);
        }
        // The styles are drawn side by side, one thread per processor: the build runs one
        // generator per category at the same time, and when the shorter categories are done the
        // longest one still has every processor to itself.
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        auto work = [&] {
            for (size_t i = next++; i < category->styles.size() && !failed; i = next++) {
                const QImage picture =
                    Hair::render(category->styles[i], categoryIndex * 1000 + uint32_t(i) + 1);
                const QString path =
                    folder.filePath(QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
                QImageWriter writer(path, "jpeg");
                writer.setQuality(90);
                if (!writer.write(picture.convertToFormat(QImage::Format_RGB888))) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                                 qPrintable(writer.errorString()));
                    failed = true;
                }
            }
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < std::max(1, QThread::idealThreadCount()); ++t)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
        if (failed)
            return 1;
    }
    return 0;
}
