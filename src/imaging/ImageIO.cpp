#include "ImageIO.h"

#include "FormatChecks.h"
#include "JpegReader.h"
#include "PcxReader.h"
#include "TgaReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ImageIO {

using namespace detail;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ImageIO", text);
}

// Qt's readers refuse to allocate more than this; it matches the largest picture we accept at
// four bytes a pixel, and stops formats whose size is known only while decoding.
void ensureAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(static_cast<int>(kMaxPixels * 4 / (1024 * 1024)) + 1);
    });
}

DecodeResult failure(const QString& format, const QString& why)
{
    DecodeResult r;
    r.format = format;
    r.error = why;
    return r;
}

// Our pictures are 32-bit: RGB32, or ARGB32 when some pixel is not opaque.
QImage normalised(QImage image)
{
    if (image.isNull())
        return image;
    if (!image.hasAlphaChannel()) {
        if (image.format() != QImage::Format_RGB32)
            image.convertTo(QImage::Format_RGB32);
        return image;
    }
    if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// A 32-bit icon whose alpha bytes are all zero was written by a program that knew only the
// AND mask; Windows then draws it by the mask, so do the same instead of showing nothing.
QByteArray withIconMasksApplied(const QByteArray& data)
{
    QByteArray out = data;
    const qsizetype n = data.size();
    const int count = static_cast<uchar>(data[4]) | static_cast<uchar>(data[5]) << 8;
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= n; ++i) {
        const auto* entry = reinterpret_cast<const uchar*>(data.constData()) + 6 + 16 * i;
        const qsizetype at = le32(entry + 12);
        if (at < 0 || at + 40 > n)
            continue;
        const auto* bmp = reinterpret_cast<const uchar*>(data.constData()) + at;
        const quint32 headerSize = le32(bmp);
        const qint64 w = static_cast<qint32>(le32(bmp + 4));
        const qint64 h = static_cast<qint32>(le32(bmp + 8)) / 2;
        const int bits = bmp[14] | bmp[15] << 8;
        if (headerSize < 40 || bits != 32 || w <= 0 || h <= 0 || w > 1024 || h > 1024)
            continue;
        const qsizetype pixels = at + headerSize;
        const qint64 maskStride = ((w + 31) / 32) * 4;
        if (pixels + w * h * 4 + maskStride * h > n)
            continue;
        bool allZero = true;
        for (qint64 k = 0; k < w * h && allZero; ++k)
            allZero = data[pixels + 4 * k + 3] == 0;
        if (!allZero)
            continue;
        const auto* mask = reinterpret_cast<const uchar*>(data.constData()) + pixels + w * h * 4;
        for (qint64 y = 0; y < h; ++y)
            for (qint64 x = 0; x < w; ++x) {
                const bool transparent = mask[y * maskStride + x / 8] & (0x80 >> (x % 8));
                out[pixels + 4 * (y * w + x) + 3] = transparent ? char(0) : char(0xFF);
            }
    }
    return out;
}

// The picture with the most pixels of a multi-picture icon or cursor file.
bool readLargestIcon(QImageReader& reader, QImage* out)
{
    const int count = std::max(1, reader.imageCount());
    qint64 best = -1;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        QImage candidate;
        if (!reader.read(&candidate))
            continue;
        const qint64 area = qint64(candidate.width()) * candidate.height();
        if (area > best) {
            best = area;
            *out = candidate;
        }
    }
    return best >= 0;
}

DecodeResult decodeWithQt(const QByteArray& data, const QString& format, QSize bound)
{
    ensureAllocationLimit();
    const bool icon = format == QLatin1String("ico") || format == QLatin1String("cur");
    QBuffer buffer;
    buffer.setData(icon ? withIconMasksApplied(data) : data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray handler =
        format == QLatin1String("cur") ? QByteArray("ico") : format.toLatin1();
    QImageReader reader(&buffer, handler);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    qint64 declaredWidth = 0;
    qint64 declaredHeight = 0;
    if (probeSize(data, format, &declaredWidth, &declaredHeight) &&
        !acceptableSize(declaredWidth, declaredHeight))
        return failure(format, sizeRefusal(declaredWidth, declaredHeight));
    const QSize size = reader.size();
    if (size.isValid() && !acceptableSize(size.width(), size.height()))
        return failure(format, sizeRefusal(size.width(), size.height()));

    QString structure;
    if (format == QLatin1String("jpeg"))
        structure = checkJpegStructure(data);
    else if (format == QLatin1String("gif"))
        structure = checkGifStructure(data);
    else if (format == QLatin1String("bmp"))
        structure = checkBmpStructure(data);
    else if (format == QLatin1String("tiff"))
        structure = checkTiffStructure(data);
    else if (format == QLatin1String("png"))
        structure = checkPngStructure(data);
    if (!structure.isEmpty())
        return failure(format, structure);

    if (size.isValid()) {
        const QSize target = fitted(size, bound);
        if (target != size) {
            // For JPEG this makes libjpeg decode at 1/2, 1/4 or 1/8 scale before smoothing.
            reader.setScaledSize(target);
            reader.setQuality(100);
        }
    }
    QImage image;
    const bool ok = icon ? readLargestIcon(reader, &image) : reader.read(&image);
    if (!ok || image.isNull()) {
        const QString detail = reader.errorString();
        return failure(format, detail.isEmpty() ? tr("The file is damaged.")
                                                : tr("The file is damaged (%1).").arg(detail));
    }
    if (!acceptableSize(image.width(), image.height()))
        return failure(format, tooLarge(image.width(), image.height()));
    DecodeResult r;
    r.format = format;
    r.image = normalised(std::move(image));
    return r;
}

DecodeResult decodeAs(const QByteArray& data, const QString& format, QSize bound)
{
    if (data.isEmpty())
        return failure(format, tr("The file is empty."));
    DecodeResult r;
    if (format == QLatin1String("pcx") || format == QLatin1String("tga")) {
        QString why;
        QImage image = format == QLatin1String("pcx") ? readPcx(data, &why) : readTga(data, &why);
        if (image.isNull())
            return failure(format, why);
        const QSize target = fitted(image.size(), bound);
        if (target != image.size())
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        r.format = format;
        r.image = normalised(std::move(image));
        return r;
    }
    if (format == QLatin1String("jpeg")) {
        // libjpeg-turbo decodes grey and colour files straight into our pixel layout; other
        // colour layouts (CMYK, YCCK) go through Qt's reader, which converts them. libjpeg
        // fills a missing tail with grey, so the structure is checked first. A file that
        // lacks only its end marker is shown, as viewers do; our decoder tells that from a
        // file cut inside its data, Qt's reader cannot.
        bool endMarkerMissing = false;
        const QString structure = checkJpegStructure(data, &endMarkerMissing);
        if (!structure.isEmpty())
            return failure(format, structure);
        JpegDecode jpeg = readJpeg(data, bound, endMarkerMissing);
        if (jpeg.handled) {
            if (jpeg.image.isNull())
                return failure(format, jpeg.error);
            r.format = format;
            r.image = std::move(jpeg.image);
            return r;
        }
        if (endMarkerMissing)
            return failure(format, checkJpegStructure(data));
    }
    r = decodeWithQt(data, format, bound);
    if (r.ok() && bound.isValid()) {
        const QSize target = fitted(r.image.size(), bound);
        if (target != r.image.size())
            r.image =
                normalised(r.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return r;
}

const QHash<QString, QString>& extensionTable()
{
    static const QHash<QString, QString> table = {
        {"jpg", "jpeg"},  {"jpeg", "jpeg"}, {"jpe", "jpeg"}, {"png", "png"}, {"tif", "tiff"},
        {"tiff", "tiff"}, {"pcx", "pcx"},   {"gif", "gif"},  {"bmp", "bmp"}, {"dib", "bmp"},
        {"rle", "bmp"},   {"cur", "cur"},   {"ico", "ico"},  {"tga", "tga"}, {"targa", "tga"},
        {"vda", "tga"},   {"icb", "tga"},   {"vst", "tga"},  {"win", "tga"},
    };
    return table;
}

// The reason a file could not be read, with the file named once: what failed, on which file,
// and why.
QString cannotOpen(const QString& path, const QString& why)
{
    return tr("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), why);
}

// The decoder for a file: its extension must be one we read; the content then decides, since
// pictures are often saved under the wrong extension. Targa has no signature, so a Targa
// extension keeps the Targa decoder unless the content carries another format's signature.
// Every other format has one, and a file without any is not a picture at all.
bool readForDecoding(const QString& path, QByteArray* data, QString* format, DecodeResult* failed)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString byExtension = extensionTable().value(suffix);
    if (byExtension.isEmpty()) {
        *failed = failure({}, cannotOpen(path, tr("Its picture format is not supported.")));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failed = failure(byExtension, cannotOpen(path, file.errorString()));
        return false;
    }
    *data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *failed =
            failure(byExtension, tr("Cannot read file \"%1\". %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    *format = sniffFormat(*data);
    if (byExtension == QLatin1String("tga") &&
        (format->isEmpty() || *format == QLatin1String("pcx") || *format == QLatin1String("ico") ||
         *format == QLatin1String("cur")))
        *format = byExtension;
    // A PCX file whose header the sniffer finds odd still starts with the PCX maker byte; its
    // decoder then says what is wrong with it.
    if (format->isEmpty() && byExtension == QLatin1String("pcx") && data->startsWith('\x0A'))
        *format = byExtension;
    if (format->isEmpty() && !data->isEmpty()) {
        *failed = failure(byExtension, cannotOpen(path, tr("The file is not a picture.")));
        return false;
    }
    if (format->isEmpty())
        *format = byExtension;
    return true;
}

DecodeResult load(const QString& path, QSize bound)
{
    QByteArray data;
    QString format;
    DecodeResult r;
    if (!readForDecoding(path, &data, &format, &r))
        return r;
    r = decodeAs(data, format, bound);
    if (!r.ok())
        r.error = cannotOpen(path, r.error);
    return r;
}

// Hands a decoded picture's rows to Sink in blocks, as packed RGB.
bool giveRows(const QImage& picture, RgbRowSink& sink)
{
    const QImage image = picture.format() == QImage::Format_RGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    if (!sink.begin(w, h))
        return false;
    constexpr int kBlock = 64;
    std::vector<uchar> block(static_cast<size_t>(w) * 3 * kBlock);
    for (int y0 = 0; y0 < h; y0 += kBlock) {
        const int rows = std::min(kBlock, h - y0);
        uchar* out = block.data();
        for (int y = y0; y < y0 + rows; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                *out++ = uchar(qRed(line[x]));
                *out++ = uchar(qGreen(line[x]));
                *out++ = uchar(qBlue(line[x]));
            }
        }
        if (!sink.rows(block.data(), rows))
            return false;
    }
    return true;
}

QString cannotCreate(const QString& path, const QString& why)
{
    return tr("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), why);
}

} // namespace

QString detectFormat(const QByteArray& data)
{
    return sniffFormat(data);
}

DecodeResult decode(const QByteArray& data)
{
    if (data.isEmpty())
        return failure({}, tr("The file is empty."));
    const QString format = sniffFormat(data);
    if (format.isEmpty())
        return failure({}, tr("The file is not a picture in a known format."));
    return decodeAs(data, format, QSize());
}

DecodeResult readFile(const QString& path)
{
    return load(path, QSize());
}

bool readFileRows(const QString& path, RgbRowSink& sink, QString* error)
{
    error->clear();
    QByteArray data;
    QString format;
    DecodeResult r;
    if (!readForDecoding(path, &data, &format, &r)) {
        *error = r.error;
        return false;
    }
    if (format == QLatin1String("jpeg") && !data.isEmpty()) {
        bool endMarkerMissing = false;
        if (checkJpegStructure(data, &endMarkerMissing).isEmpty()) {
            const JpegStream stream = streamJpeg(data, endMarkerMissing, sink);
            if (stream.handled) {
                if (!stream.error.isEmpty())
                    *error = cannotOpen(path, stream.error);
                return stream.error.isEmpty() && !stream.stopped;
            }
        }
        // A damaged file, or a layout the stream leaves alone: the whole-picture path below
        // decodes it or says why it cannot.
    }
    r = decodeAs(data, format, QSize());
    if (!r.ok()) {
        *error = cannotOpen(path, r.error);
        return false;
    }
    return giveRows(r.image, sink);
}

bool isKnownExtension(const QString& path)
{
    return extensionTable().contains(QFileInfo(path).suffix().toLower());
}

DecodeResult readThumbnail(const QString& path, QSize bound)
{
    return load(path, bound);
}

QByteArray encodeJpeg(const QImage& image, int quality, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = tr("There is no picture to save.");
        return {};
    }
    // JPEG holds no transparency: a transparent picture is laid on white first.
    QImage rgb = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    if (rgb.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < rgb.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(rgb.scanLine(y));
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb p = line[x];
                const int a = qAlpha(p);
                auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                line[x] = qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
            }
        }
        rgb.reinterpretAsFormat(QImage::Format_RGB32);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(std::clamp(quality, 1, 100));
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(rgb)) {
        if (error)
            *error = tr("The picture cannot be encoded as JPEG (%1).").arg(writer.errorString());
        return {};
    }
    return bytes;
}

bool writeJpeg(const QImage& image, const QString& path, int quality, QString* error)
{
    QString why;
    const QByteArray bytes = encodeJpeg(image, quality, &why);
    if (bytes.isEmpty()) {
        if (error)
            *error = cannotCreate(path, why);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = cannotCreate(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace ImageIO
