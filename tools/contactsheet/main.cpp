// lumisage-contactsheet STAGEDIR OUTDIR: lays every hairstyle of the staged install directory
// over every model face the way the main window does (threshold above 180, the colour of pixel
// (5, 5) transparent, default tint red 60, green 40, blue 20) and writes one sheet per category
// and face, OUTDIR/<Category>-<Face>.png, plus OUTDIR/<Category>-plain.png with the pictures as
// they are stored.
#include "FaceFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>

namespace {

const int kColumns = 6;
const int kCellWidth = 228;
const int kCellHeight = 314 + 16;

QImage overlay(const QImage& face, const QImage& hairFile)
{
    QImage hair = hairFile.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < hair.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(hair.scanLine(y));
        for (int x = 0; x < hair.width(); ++x) {
            auto cut = [](int v) { return v > 180 ? 255 : v; };
            line[x] = qRgb(cut(qRed(line[x])), cut(qGreen(line[x])), cut(qBlue(line[x])));
        }
    }
    const QRgb key = hair.pixel(5, 5);
    QImage out = face.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < std::min(hair.height(), out.height()); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(hair.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < std::min(hair.width(), out.width()); ++x) {
            const QRgb tinted =
                qRgb(std::min(255, qRed(in[x]) + 60), std::min(255, qGreen(in[x]) + 40),
                     std::min(255, qBlue(in[x]) + 20));
            if (tinted != key)
                line[x] = tinted;
        }
    }
    return out;
}

bool writeSheet(const QString& path, const QStringList& files, const QImage* face)
{
    const int rows = int((files.size() + kColumns - 1) / kColumns);
    QImage sheet(kColumns * kCellWidth, std::max(1, rows) * kCellHeight, QImage::Format_RGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter painter(&sheet);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QImage hair(files[i]);
        const QPoint at(int(i % kColumns) * kCellWidth, int(i / kColumns) * kCellHeight);
        painter.drawImage(at, face ? overlay(*face, hair) : hair);
        painter.setPen(Qt::black);
        painter.drawText(QRect(at.x(), at.y() + 314, kCellWidth, 16), Qt::AlignCenter,
                         QFileInfo(files[i]).fileName());
    }
    painter.end();
    if (!sheet.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumisage-contactsheet STAGEDIR OUTDIR\n");
        return 2;
    }
    const QDir stage(QString::fromLocal8Bit(argv[1]));
    QDir out(QString::fromLocal8Bit(argv[2]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    QList<QPair<QString, QImage>> faces;
    const QDir faceDir(stage.filePath(QStringLiteral("Faces")));
    for (const QFileInfo& info : faceDir.entryInfoList(
             {QStringLiteral("*.eff"), QStringLiteral("*.mff")}, QDir::Files, QDir::Name)) {
        TRegionRecord record{};
        QByteArray picture;
        if (ReadFaceFile(info.filePath(), record, picture))
            faces.append({info.completeBaseName(), QImage::fromData(picture)});
    }
    for (const char* category : {"Short", "Medium", "Long", "Char", "Male"}) {
        const QDir folder(stage.filePath(QString::fromLatin1(category)));
        QStringList files;
        for (const QString& name :
             folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
        if (files.isEmpty())
            continue;
        if (!writeSheet(out.filePath(QStringLiteral("%1-plain.png").arg(QLatin1String(category))),
                        files, nullptr))
            return 1;
        for (const auto& face : faces) {
            if (!writeSheet(
                    out.filePath(
                        QStringLiteral("%1-%2.png").arg(QLatin1String(category), face.first)),
                    files, &face.second))
                return 1;
        }
    }
    return 0;
}
