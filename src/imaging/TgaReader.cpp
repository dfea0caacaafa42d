/*
 * Decodes a Targa picture held in memory into a QImage, or returns a null image with a translated
 * message. The 18-byte header is parsed and judged first, and the same judgement serves the format
 * probe. The reader then proves that enough bytes are present, strips a colour map the pixels
 * don't use, and only then lets stb_image decode. The last pass mirrors columns where needed and
 * settles whether the result keeps an alpha channel.
 */
#include "TgaReader.h"

#include "ImageIO.h"

#include <QCoreApplication>

#include <stb_image.h>

#include <algorithm>
#include <climits>

namespace ImageIO::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ImageIO", text);
}

int le16(const uchar* p)
{
    // Built byte by byte, so neither alignment nor host byte order matters: 0x80 0x02 gives 640.
    return p[0] | p[1] << 8;
}

struct TgaHeader
{
    int idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, depth, descriptor;
};

// Reads up to offset 17, so callers must check for 18 bytes first. The origin fields at offsets 8
// to 11 are skipped.
TgaHeader parse(const uchar* p)
{
    return {p[0], p[1],         p[2],         le16(p + 3), le16(p + 5),
            p[7], le16(p + 12), le16(p + 14), p[16],       p[17]};
}

bool consistent(const TgaHeader& h)
{
    if (h.mapType > 1 || h.width == 0 || h.height == 0 || (h.descriptor & 0xC0))
        return false;
    const bool mapBitsOk = h.mapBits == 15 || h.mapBits == 16 || h.mapBits == 24 || h.mapBits == 32;
    if (h.mapType == 1 && !mapBitsOk)
        return false;
    // Types 9, 10 and 11 are the run-length coded forms of 1, 2 and 3.
    switch (h.type) {
    case 1:
    case 9:
        return h.mapType == 1 && h.mapLength > 0 && (h.depth == 8 || h.depth == 16);
    case 2:
    case 10:
        return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    case 3:
    case 11:
        return h.depth == 8 || h.depth == 16;
    default:
        return false;
    }
}

} // namespace

// Only the header is judged, so readTga can still fail on data accepted here.
bool looksLikeTga(const QByteArray& data)
{
    return data.size() >= 18 && consistent(parse(reinterpret_cast<const uchar*>(data.constData())));
}

QImage readTga(const QByteArray& data, QString* error)
{
    // Callers may pass a null error pointer; the null image alone then signals failure.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (data.size() < 18)
        return fail(tr("The file is truncated."));
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    const TgaHeader h = parse(p);
    if (!consistent(h))
        return fail(tr("The Targa header is invalid."));
    // Widened before multiplying, since two 16-bit sides can exceed an int: 65535 × 65535 is
    // 4294836225.
    if (qint64(h.width) * h.height > kMaxPixels || h.width > kMaxSide || h.height > kMaxSide)
        return fail(tr("The picture is too large (%1 × %2 pixels).").arg(h.width).arg(h.height));

    // The decoder reads zeros past the end of its input, so completeness is checked here.
    const qsizetype mapBytes = h.mapType == 1 ? qsizetype(h.mapLength) * ((h.mapBits + 7) / 8) : 0;
    const qsizetype start = 18 + h.idLength + mapBytes;
    const int pixelBytes = (h.depth + 7) / 8;
    const qint64 count = qint64(h.width) * h.height;
    if (h.type < 8) {
        if (start + count * pixelBytes > n)
            return fail(tr("The file is truncated."));
    } else {
        // Walks the packets without decoding them. At 3 bytes per pixel, 0x82 means 3 pixels from
        // one stored value (3 bytes), while 0x02 means 3 literal pixels (9 bytes).
        qsizetype i = start;
        qint64 done = 0;
        while (done < count) {
            if (i >= n)
                return fail(tr("The file is truncated."));
            const uchar packet = p[i++];
            const int run = (packet & 0x7F) + 1;
            i += (packet & 0x80) ? pixelBytes : qsizetype(run) * pixelBytes;
            done += run;
        }
        // The check in the loop sees an overrun only when another packet follows, so the final
        // packet needs its own.
        if (i > n)
            return fail(tr("The file is truncated."));
    }

    // A true-colour file may still carry a colour map, which the decoder would take for pixel
    // data; hand it the file without the map.
    QByteArray input = data;
    const bool mapped = h.type == 1 || h.type == 9;
    if (h.mapType == 1 && !mapped) {
        input = data.left(18 + h.idLength) + data.mid(start);
        char* q = input.data();
        // Map type and map fields are cleared to match the removed bytes; the ID length stays
        // because the ID field was kept.
        q[1] = 0;
        std::fill(q + 3, q + 8, char(0));
    }

    const auto* bytes = reinterpret_cast<const stbi_uc*>(input.constData());
    const int length = static_cast<int>(std::min<qsizetype>(input.size(), INT_MAX));
    int w = 0;
    int hh = 0;
    int comp = 0;
    if (!stbi_info_from_memory(bytes, length, &w, &hh, &comp))
        return fail(tr("The Targa file is damaged."));
    if (w != h.width || hh != h.height)
        return fail(tr("The Targa file is damaged."));
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &w, &hh, &comp, 4);
    if (!rgba)
        return fail(tr("The Targa file is damaged."));

    const bool rightToLeft = h.descriptor & 0x10;
    // The low four bits give the number of alpha bits per pixel; when zero, the decoded alpha is
    // ignored and 255 used.
    const bool alphaDeclared = (h.descriptor & 0x0F) != 0;
    QImage image(w, hh, QImage::Format_ARGB32);
    if (image.isNull()) {
        stbi_image_free(rgba);
        return fail(tr("There is not enough memory to read the picture."));
    }
    bool anyVisible = false;
    bool anyTransparent = false;
    for (int y = 0; y < hh; ++y) {
        const stbi_uc* in = rgba + static_cast<size_t>(y) * w * 4;
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const stbi_uc* px = in + 4 * (rightToLeft ? w - 1 - x : x);
            const int a = alphaDeclared ? px[3] : 255;
            anyVisible |= a != 0;
            anyTransparent |= a != 255;
            out[x] = qRgba(px[0], px[1], px[2], a);
        }
    }
    stbi_image_free(rgba);
    // An alpha channel that hides every pixel is an unused attribute field, not transparency.
    if (!anyVisible || !anyTransparent) {
        for (int y = 0; y < hh; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] |= 0xff000000u;
        }
        // Reinterpreting changes only the format label, so the alpha bytes are set to 255
        // beforehand. Fully opaque pictures take this path too.
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return image;
}

} // namespace ImageIO::detail
