// lumisage-facefile: makes and opens face files from the command line.
//   lumisage-facefile encipher IN OUT.eff [REGIONS]   picture file -> ".eff" face file
//   lumisage-facefile decipher IN.eff OUT             face file -> its plain picture bytes
//   lumisage-facefile key LENGTH                      seed offset and key for a payload length
#include "FaceFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// Returns 2 so that callers can pass it straight on. It marks a wrong call, as opposed to 1 for
// work that failed.
int usage()
{
    std::fprintf(stderr, "usage: lumisage-facefile encipher IN OUT.eff [REGIONS]\n"
                         "       lumisage-facefile decipher IN.eff OUT\n"
                         "       lumisage-facefile key LENGTH\n");
    return 2;
}

// Prints the reason itself, so a caller only returns 1. On failure data is left unchanged.
bool readAll(const QString& path, QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    data = file.readAll();
    return true;
}

int encipher(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3)
        return usage();
    QByteArray picture;
    if (!readAll(args[0], picture))
        return 1;
    // Without a REGIONS file this zeroed record is what gets written.
    TRegionRecord record{};
    if (args.size() == 3) {
        QByteArray regions;
        if (!readAll(args[2], regions))
            return 1;
        // The length is checked before the copy, which would otherwise read past the end of a
        // short file. A longer file is accepted, and only its first kRegionRecordSize bytes are
        // used.
        if (regions.size() < kRegionRecordSize) {
            std::fprintf(stderr, "%s: a region record has %d bytes\n", qPrintable(args[2]),
                         kRegionRecordSize);
            return 1;
        }
        std::memcpy(&record, regions.constData(), kRegionRecordSize);
    }
    QString error;
    if (!WriteEnciphered(picture, &record, args[1], &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    return 0;
}

int decipher(const QStringList& args)
{
    if (args.size() != 2)
        return usage();
    TRegionRecord record{};
    QByteArray picture;
    QString error;
    if (!ReadFaceFile(args[0], record, picture, &error)) {
        // A failure without an error text is reported as a file of the wrong kind.
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[0]),
                     error.isEmpty() ? "not a face file (.mff or .eff)" : qPrintable(error));
        return 1;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
    // writing or committing fails, an existing output file keeps its old content.
    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size() || !out.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}

int key(const QStringList& args)
{
    if (args.size() != 1)
        return usage();
    bool ok = false;
    const int length = args[0].toInt(&ok);
    // Text such as 12x fails the conversion and a negative length is refused, both with the usage
    // text. Zero is accepted.
    if (!ok || length < 0)
        return usage();
    // Prints two lines, the offset in decimal and then the key for this length in hexadecimal.
    std::printf("%u\n%s\n", kFaceSeedOffset, FaceCipherKey(length).toHex().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // Removes the command from the list, so each function finds its first operand at args[0] and
    // counts only its own arguments.
    const QString command = args.takeFirst();
    if (command == QLatin1String("encipher"))
        return encipher(args);
    if (command == QLatin1String("decipher"))
        return decipher(args);
    if (command == QLatin1String("key"))
        return key(args);
    return usage();
}
