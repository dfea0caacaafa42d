/*
 * Supplies a reference image as Qt itself reads the fixture, and measures how far two images
 * differ by count or mean error. Byte helpers serve hand-made files: the big-endian ones return
 * new arrays that join into PNG chunks. The little-endian ones overwrite fields in an array the
 * caller has already sized.
 */
#pragma once

// Pictures and bytes for the picture reader's tests: the fixtures, comparisons of decoded pictures,
// and the pieces of hand-made PNG, PCX and Targa files.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdlib>

namespace TestPictures {

inline QString fixture(const QString& name)
{
    return QStringLiteral(LUMISAGE_FIXTURES "/imaging/") + name;
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QImage expected(const QString& name)
{
    QImage image(fixture(name));
    return image.convertToFormat(QImage::Format_RGB32);
}

// Counts pixels whose red, green or blue differ by more than Tolerance.
inline int countDifferent(const QImage& a, const QImage& b, int tolerance = 0)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // A pixel counts once however many channels differ; with tolerance 2, a difference of
            // 2 passes and 3 counts.
            n += std::abs(qRed(p) - qRed(q)) > tolerance ||
                 std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

// Averages over channels, not pixels: one red value off by 30 in a 10 x 10 picture gives 30 / 300
// = 0.1.
inline double meanError(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// Blue runs from 60 to at most 187, and red and green stay below 255, so no channel wraps.
inline QImage smoothPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, ((x + y) * 128 / (w + h)) + 60));
    return image;
}

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        // Without the cast a negative char would sign-extend into the upper 24 bits.
        crc ^= static_cast<uchar>(c);
        // The subtraction gives a mask of all ones when the low bit is set, else zero, which
        // replaces a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (24 - 8 * i));
    return b;
}

// The length counts the body alone, but the CRC covers type and body, as PNG requires.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& body)
{
    return be32(body.size()) + type + body + be32(crc32(type + body));
}

inline void putLe16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>(v >> 8);
}

// The unsigned shift stores negatives as two's complement: -2 becomes fe ff ff ff.
inline void putLe32(QByteArray& b, int at, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((quint32(v) >> (8 * i)) & 0xff);
}

} // namespace TestPictures
