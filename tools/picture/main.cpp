// lumisage-picture: reaches the imaging library from the command line.
//   lumisage-picture info FILE
//   lumisage-picture convert IN OUT
//   lumisage-picture resample IN OUT WIDTH HEIGHT lanczos3|bspline
//   lumisage-picture rotate IN OUT DEGREES [--no-antialias]
// IN is read by its extension when it has one the program reads, otherwise by its content.
// OUT is written as PNG, PPM or JPEG (quality 90) by its extension. With --timings the time
// of each step goes to standard error.
#include "ImageIO.h"
#include "PixelOps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool g_timings = false;

int usage()
{
    std::fprintf(stderr,
                 "usage: lumisage-picture info FILE\n"
                 "       lumisage-picture convert IN OUT\n"
                 "       lumisage-picture resample IN OUT WIDTH HEIGHT lanczos3|bspline\n"
                 "       lumisage-picture rotate IN OUT DEGREES [--no-antialias]\n"
                 "OUT is written as PNG, PPM or JPEG by its extension; --timings reports each "
                 "step on standard error.\n");
    return 2;
}

void timing(const char* step, QElapsedTimer& timer)
{
    if (g_timings)
        std::fprintf(stderr, "%s: %.1f ms\n", step, timer.nsecsElapsed() / 1e6);
    timer.restart();
}

ImageIO::DecodeResult readPicture(const QString& path)
{
    if (ImageIO::isKnownExtension(path))
        return ImageIO::readFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImageIO::DecodeResult r;
        r.error = file.errorString();
        return r;
    }
    return ImageIO::decode(file.readAll());
}

bool load(const QString& path, QImage& image)
{
    QElapsedTimer timer;
    timer.start();
    const ImageIO::DecodeResult r = readPicture(path);
    if (!r.ok()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(r.error));
        return false;
    }
    image = r.image;
    timing("decode", timer);
    return true;
}

// Writes a binary PPM from rows as they come.
class PpmWriter : public ImageIO::RgbRowSink
{
public:
    explicit PpmWriter(const QString& path) : m_file(path) {}

    bool begin(int width, int height) override
    {
        // A plain file: the tool's output needs no flush to disk before it counts as written.
        // Unbuffered: the rows come in large blocks and go straight to the file.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        m_created = true;
        m_rowBytes = qint64(width) * 3;
        const QByteArray header =
            QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1();
        return m_file.write(header) == header.size();
    }

    bool rows(const uchar* rgb, int count) override
    {
        const qint64 bytes = m_rowBytes * count;
        return m_file.write(reinterpret_cast<const char*>(rgb), bytes) == bytes;
    }

    // True once the file was created (and replaced whatever was there).
    bool created() const { return m_created; }

    // Closes the file; false with the reason when anything failed.
    bool close(QString* error)
    {
        const bool opened = m_file.isOpen();
        m_file.close();
        if (opened && m_file.error() == QFileDevice::NoError)
            return true;
        *error = m_file.errorString();
        return false;
    }

private:
    QFile m_file;
    qint64 m_rowBytes = 0;
    bool m_created = false;
};

bool writePpm(const QImage& image, const QString& path, QString* error)
{
    PpmWriter writer(path);
    if (!writer.begin(image.width(), image.height())) {
        writer.close(error);
        return false;
    }
    // Rows go out in blocks of 64, converted from 32-bit pixels to packed RGB on the way.
    const int w = image.width();
    const int h = image.height();
    constexpr int kBlock = 64;
    // One spare byte: each pixel is stored as four bytes (red, green, blue and a zero that the
    // next pixel overwrites).
    std::vector<uchar> block(static_cast<size_t>(w) * 3 * kBlock + 1);
    bool ok = true;
    for (int y0 = 0; y0 < h && ok; y0 += kBlock) {
        const int rows = std::min(kBlock, h - y0);
        uchar* out = block.data();
        for (int y = y0; y < y0 + rows; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x, out += 3) {
                const QRgb p = line[x];
                const quint32 rgb =
                    quint32(qRed(p)) | quint32(qGreen(p)) << 8 | quint32(qBlue(p)) << 16;
                qToLittleEndian(rgb, out);
            }
        }
        ok = writer.rows(block.data(), rows);
    }
    return writer.close(error) && ok;
}

// Decodes In straight into a PPM file, row band by row band, without holding the picture.
int convertToPpm(const QString& in, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    PpmWriter writer(out);
    QString readError;
    const bool read = ImageIO::readFileRows(in, writer, &readError);
    QString writeError;
    const bool written = writer.close(&writeError);
    if (!read || !written) {
        if (!readError.isEmpty())
            std::fprintf(stderr, "%s: %s\n", qPrintable(in), qPrintable(readError));
        else
            std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(writeError));
        if (writer.created())
            QFile::remove(out);
        return 1;
    }
    timing("decode and encode", timer);
    return 0;
}

bool save(const QImage& image, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString error;
    bool ok = false;
    if (suffix == QLatin1String("ppm")) {
        ok = writePpm(image.convertToFormat(QImage::Format_RGB32), path, &error);
    } else if (suffix == QLatin1String("png")) {
        QImageWriter writer(path, "png");
        ok = writer.write(image);
        error = writer.errorString();
    } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        ok = ImageIO::writeJpeg(image, path, 90, &error);
    } else {
        error = QStringLiteral("write .png, .ppm or .jpg");
    }
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    timing("encode", timer);
    return true;
}

bool toInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    g_timings = args.removeAll(QStringLiteral("--timings")) > 0;
    const bool noAntialias = args.removeAll(QStringLiteral("--no-antialias")) > 0;
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    QImage image;

    if (command == QLatin1String("info") && args.size() == 1) {
        const ImageIO::DecodeResult r = readPicture(args[0]);
        if (!r.ok()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args[0]), qPrintable(r.error));
            return 1;
        }
        std::printf("%s %d x %d\n", qPrintable(r.format), r.image.width(), r.image.height());
        return 0;
    }
    if (command == QLatin1String("convert") && args.size() == 2 && !noAntialias) {
        if (QFileInfo(args[1]).suffix().toLower() == QLatin1String("ppm") &&
            ImageIO::isKnownExtension(args[0]))
            return convertToPpm(args[0], args[1]);
        if (!load(args[0], image))
            return 1;
        return save(image, args[1]) ? 0 : 1;
    }
    if (command == QLatin1String("resample") && args.size() == 5 && !noAntialias) {
        int width = 0;
        int height = 0;
        if (!toInt(args[2], width) || !toInt(args[3], height) || width <= 0 || height <= 0)
            return usage();
        PixelOps::ResampleFilter filter;
        if (args[4] == QLatin1String("lanczos3"))
            filter = PixelOps::ResampleFilter::Lanczos3;
        else if (args[4] == QLatin1String("bspline"))
            filter = PixelOps::ResampleFilter::BSpline;
        else
            return usage();
        if (!load(args[0], image))
            return 1;
        QElapsedTimer timer;
        timer.start();
        image = PixelOps::resample(image, QSize(width, height), filter);
        timing("resample", timer);
        if (image.isNull()) {
            std::fprintf(stderr, "not enough memory for %d x %d\n", width, height);
            return 1;
        }
        return save(image, args[1]) ? 0 : 1;
    }
    if (command == QLatin1String("rotate") && args.size() == 3) {
        int degrees = 0;
        if (!toInt(args[2], degrees))
            return usage();
        if (!load(args[0], image))
            return 1;
        QElapsedTimer timer;
        timer.start();
        image = PixelOps::rotate(image, degrees, !noAntialias);
        timing("rotate", timer);
        return save(image, args[1]) ? 0 : 1;
    }
    return usage();
}
