/*
 * Recognises and decodes PCX pictures held in memory. A cheap signature test looks at the first
 * bytes alone, while the decoder repeats those checks and goes on to the geometry. Decoding runs
 * in a fixed order: header fields, size limits, unpacking into one buffer of plane rows, palette,
 * then conversion to 32-bit pixels. The palette step depends on the unpacking step, because the
 * position where the picture data ended tells whether a trailing palette can exist. Failures
 * return a null image with a translated reason.
 */
#include "PcxReader.h"

#include "ImageIO.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <vector>

namespace ImageIO::detail {

namespace {

constexpr int kHeaderSize = 128;

struct PcxHeader
{
    int version = 0;
    int encoding = 0;
    int bitsPerPixel = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int planes = 0;
    int bytesPerLine = 0;
    // Points into the caller's data rather than holding a copy, so it is valid only while that
    // data lives.
    const uchar* palette16 = nullptr;
};

int le16(const uchar* p)
{
    // The bytes are unsigned and widen to int before the shift, so the result is 0..65535: 0x80
    // 0x02 gives 128 + 512 = 640.
    return p[0] | p[1] << 8;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("ImageIO", text);
}

bool knownVersion(int v)
{
    return v == 0 || v == 2 || v == 3 || v == 4 || v == 5;
}

// The default 16-colour EGA palette, for version 3 files that carry none.
constexpr std::array<QRgb, 16> kEgaPalette = {
    0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
    0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff, 0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff};

} // namespace

bool looksLikePcx(const QByteArray& data)
{
    // A full header is demanded although four bytes are tested, so a shorter file is never
    // claimed.
    if (data.size() < kHeaderSize)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    return p[0] == 0x0A && knownVersion(p[1]) && (p[2] == 0 || p[2] == 1) &&
           (p[3] == 1 || p[3] == 2 || p[3] == 4 || p[3] == 8);
}

QImage readPcx(const QByteArray& data, QString* error)
{
    // The error pointer may be null; the reason is then dropped and the null picture alone signals
    // failure.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (data.size() < kHeaderSize)
        return fail(tr("The file is truncated."));
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    PcxHeader h;
    h.version = p[1];
    h.encoding = p[2];
    h.bitsPerPixel = p[3];
    h.xMin = le16(p + 4);
    h.yMin = le16(p + 6);
    h.xMax = le16(p + 8);
    h.yMax = le16(p + 10);
    h.palette16 = p + 16;
    h.planes = p[65];
    h.bytesPerLine = le16(p + 66);

    const int bpp = h.bitsPerPixel;
    const int planes = h.planes;
    // These combinations give at most 4 bits per pixel, or exactly 8 in a single plane, which
    // keeps every index below within the palette.
    const bool indexed = (bpp == 1 && planes >= 1 && planes <= 4) ||
                         ((bpp == 2 || bpp == 4 || bpp == 8) && planes == 1);
    const bool direct = bpp == 8 && (planes == 3 || planes == 4);
    if (p[0] != 0x0A || !knownVersion(h.version) || (h.encoding != 0 && h.encoding != 1) ||
        !(indexed || direct) || h.xMax < h.xMin || h.yMax < h.yMin)
        return fail(tr("The PCX header is invalid."));
    // The corners are inclusive, so 0 to 639 is 640 pixels. With reversed corners refused above,
    // both sides are at least 1.
    const qint64 width = qint64(h.xMax) - h.xMin + 1;
    const qint64 height = qint64(h.yMax) - h.yMin + 1;
    // Each plane row must hold all its pixels, or the conversion would read beyond it: 10 one-bit
    // pixels need 2 bytes. Longer, padded rows are accepted.
    if (h.bytesPerLine <= 0 || qint64(h.bytesPerLine) * 8 < width * bpp)
        return fail(tr("The PCX header is invalid."));
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return fail(tr("The picture is too large (%1 × %2 pixels).").arg(width).arg(height));

    // A run-length byte pair yields at most 63 bytes, so a small file cannot honestly describe
    // a large picture: refuse before allocating anything.
    const qint64 lineBytes = qint64(h.bytesPerLine) * planes;
    // The pixel limit does not bound this, since the row length is a separate header field; the
    // comparison with the file size does.
    const qint64 total = lineBytes * height;
    const qint64 available = n - kHeaderSize;
    // With 100 bytes of data the run-length limit is 100 * 63 / 2 + 63 = 3213; the added 63 leaves
    // room for rounding. This is only a coarse filter, so the loop still checks each read.
    if ((h.encoding == 1 && total > available * 63 / 2 + 63) ||
        (h.encoding == 0 && total > available))
        return fail(tr("The file is truncated."));

    std::vector<uchar> pixels(static_cast<size_t>(total));
    qsizetype in = kHeaderSize;
    if (h.encoding == 0) {
        std::copy_n(p + in, total, pixels.begin());
        in += total;
    } else {
        // Runs may continue across line ends, as some writers produce them.
        qint64 out = 0;
        while (out < total) {
            if (in >= n)
                return fail(tr("The file is truncated."));
            const uchar c = p[in++];
            // The top two bits mark a run and the low six give its length: 0xC5 0x07 writes five
            // sevens. Pixel values from 0xC0 up can therefore be stored only as runs.
            if ((c & 0xC0) == 0xC0) {
                if (in >= n)
                    return fail(tr("The file is truncated."));
                const uchar value = p[in++];
                // A last run reaching past the picture is cut to fit the buffer. A length of zero
                // writes nothing but still consumes two bytes, so the loop ends.
                const qint64 count = std::min<qint64>(c & 0x3F, total - out);
                std::fill_n(pixels.begin() + out, count, value);
                out += count;
            } else {
                pixels[out++] = c;
            }
        }
    }

    std::array<QRgb, 256> palette{};
    const int bits = indexed ? bpp * planes : 24;
    if (indexed) {
        // The header's 16-colour palette; writers that leave it blank mean black and white
        // for one bit and the standard EGA colours otherwise.
        const bool blank =
            std::all_of(h.palette16, h.palette16 + 48, [](uchar c) { return c == 0; });
        if (bits <= 4) {
            for (int i = 0; i < 16; ++i) {
                const uchar* e = h.palette16 + 3 * i;
                palette[i] = !blank
                                 ? qRgb(e[0], e[1], e[2])
                                 : (bits == 1 ? (i ? 0xffffffffu : 0xff000000u) : kEgaPalette[i]);
            }
        } else {
            // The 256-colour palette follows the picture data behind a 12 byte; a file
            // without it has lost its end.
            const qsizetype at = n - 769;
            // The marker and 768 colour bytes fill the last 769 bytes. Comparing with the read
            // position keeps picture data from being taken for a palette, and also rejects a
            // negative offset.
            if (at < in || p[at] != 0x0C)
                return fail(tr("The file is truncated."));
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(p[at + 1 + 3 * i], p[at + 2 + 3 * i], p[at + 3 + 3 * i]);
        }
    }

    QImage image(static_cast<int>(width), static_cast<int>(height),
                 planes == 4 && direct ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return fail(tr("There is not enough memory to read the picture."));
    const int bpl = h.bytesPerLine;
    for (int y = 0; y < height; ++y) {
        const uchar* line = pixels.data() + static_cast<size_t>(y) * lineBytes;
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (direct) {
            for (int x = 0; x < width; ++x) {
                const int a = planes == 4 ? line[3 * bpl + x] : 255;
                dst[x] = qRgba(line[x], line[bpl + x], line[2 * bpl + x], a);
            }
            continue;
        }
        const int mask = (1 << bpp) - 1;
        for (int x = 0; x < width; ++x) {
            const qint64 bit = qint64(x) * bpp;
            // Pixels are packed from the high bits down. At 2 bits, pixel 5 starts at bit 10, so
            // it lies in byte 1 with a shift of 8 - 2 - 2 = 4.
            const int shift = 8 - bpp - static_cast<int>(bit % 8);
            int index = 0;
            for (int plane = 0; plane < planes; ++plane) {
                const uchar byte = line[plane * bpl + bit / 8];
                // Plane 0 supplies the lowest bit: one-bit planes reading 1, 0, 1, 0 give index 5.
                index |= ((byte >> shift) & mask) << (plane * bpp);
            }
            dst[x] = palette[index];
        }
    }
    if (image.format() == QImage::Format_ARGB32) {
        // Many 32-bit writers leave the fourth plane at zero; such a picture is opaque.
        bool anyVisible = false;
        for (int y = 0; y < image.height() && !anyVisible; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) != 0) {
                    anyVisible = true;
                    break;
                }
        }
        if (!anyVisible) {
            for (int y = 0; y < image.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] |= 0xff000000u;
            }
            // Every alpha byte is 255 by now, so the format can change without touching the
            // pixels.
            image.reinterpretAsFormat(QImage::Format_RGB32);
        }
    }
    return image;
}

} // namespace ImageIO::detail
