#include "FormatChecks.h"

#include "PcxReader.h"
#include "TgaReader.h"

#include <QCoreApplication>

#include <cstring>

namespace ImageIO::detail {

namespace {

QString truncated()
{
    return QCoreApplication::translate("ImageIO", "The file is truncated.");
}

QString damaged()
{
    return QCoreApplication::translate("ImageIO", "The file is damaged.");
}

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

} // namespace

QString sniffFormat(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return QStringLiteral("jpeg");
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return QStringLiteral("png");
    if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return QStringLiteral("gif");
    if (n >= 18 && p[0] == 'B' && p[1] == 'M')
        return QStringLiteral("bmp");
    if (n >= 8 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0 ||
                   std::memcmp(p, "II+\0", 4) == 0 || std::memcmp(p, "MM\0+", 4) == 0))
        return QStringLiteral("tiff");
    if (n >= 22 && p[0] == 0 && p[1] == 0 && (p[2] == 1 || p[2] == 2) && p[3] == 0 &&
        le16(p + 4) > 0 && p[9] == 0)
        return p[2] == 1 ? QStringLiteral("ico") : QStringLiteral("cur");
    if (looksLikePcx(data))
        return QStringLiteral("pcx");
    if (looksLikeTga(data))
        return QStringLiteral("tga");
    return {};
}

QString checkJpegStructure(const QByteArray& data)
{
    // Walks the marker segments and the entropy-coded data after each start of scan up to the
    // end-of-image marker. Embedded thumbnails sit inside APPn segments and are stepped over.
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 2;
    bool sawScan = false;
    for (;;) {
        while (i < n && p[i] != 0xFF) // stray bytes between segments; libjpeg skips them too
            ++i;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return truncated();
        const uchar marker = p[i++];
        if (marker == 0xD9)
            return sawScan ? QString() : damaged();
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return truncated();
        const int length = p[i] << 8 | p[i + 1];
        if (length < 2)
            return damaged();
        i += length;
        if (i > n)
            return truncated();
        if (marker != 0xDA)
            continue;
        sawScan = true;
        for (;;) {
            const void* ff = std::memchr(p + i, 0xFF, static_cast<size_t>(n - i));
            if (!ff)
                return truncated();
            i = static_cast<const uchar*>(ff) - p;
            qsizetype j = i + 1;
            while (j < n && p[j] == 0xFF)
                ++j;
            if (j >= n)
                return truncated();
            if (p[j] == 0x00 || (p[j] >= 0xD0 && p[j] <= 0xD7)) {
                i = j + 1;
                continue;
            }
            i = j - 1; // a marker ends the scan
            break;
        }
    }
}

QString checkGifStructure(const QByteArray& data)
{
    // Only the first picture is shown, so the file must hold it completely.
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 13)
        return truncated();
    qsizetype i = 13;
    if (p[10] & 0x80)
        i += 3 * (qsizetype(1) << ((p[10] & 7) + 1));
    auto skipSubBlocks = [&]() -> bool {
        while (i < n) {
            const int size = p[i++];
            if (size == 0)
                return true;
            i += size;
        }
        return false;
    };
    for (;;) {
        if (i >= n)
            return truncated();
        const uchar block = p[i++];
        if (block == 0x21) {
            if (i >= n)
                return truncated();
            ++i; // label
            if (!skipSubBlocks())
                return truncated();
        } else if (block == 0x2C) {
            if (i + 9 > n)
                return truncated();
            const uchar flags = p[i + 8];
            i += 9;
            if (flags & 0x80)
                i += 3 * (qsizetype(1) << ((flags & 7) + 1));
            ++i; // LZW minimum code size
            if (i > n || !skipSubBlocks())
                return truncated();
            return {};
        } else if (block == 0x3B) {
            return QCoreApplication::translate("ImageIO", "The file holds no picture.");
        } else {
            return damaged();
        }
    }
}

QString checkBmpStructure(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 26)
        return truncated();
    const quint32 dataOffset = le32(p + 10);
    const quint32 headerSize = le32(p + 14);
    qint64 width;
    qint64 height;
    int bitCount;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = le16(p + 18);
        height = le16(p + 20);
        bitCount = le16(p + 24);
    } else if (headerSize >= 16) {
        if (n < 34)
            return truncated();
        width = static_cast<qint32>(le32(p + 18));
        height = static_cast<qint32>(le32(p + 22));
        bitCount = le16(p + 28);
        if (headerSize >= 20)
            compression = le32(p + 30);
    } else {
        return damaged();
    }
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || dataOffset > n)
        return dataOffset > n ? truncated() : damaged();
    if (compression == 0 || compression == 3 || compression == 6) {
        const qint64 rowBytes = ((width * bitCount + 31) / 32) * 4;
        if (dataOffset + rowBytes * height > n)
            return truncated();
        return {};
    }
    if (compression != 1 && compression != 2)
        return {}; // embedded JPEG or PNG: their own decoders judge them
    // Run-length data: complete when the end-of-bitmap code is reached or every row is ended.
    const bool rle8 = compression == 1;
    qsizetype i = dataOffset;
    qint64 row = 0;
    while (i + 2 <= n) {
        const int count = p[i];
        const int code = p[i + 1];
        i += 2;
        if (count > 0)
            continue;
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return {};
        } else if (code == 2) {
            if (i + 2 > n)
                return truncated();
            row += p[i + 1];
            i += 2;
        } else {
            const qsizetype bytes = rle8 ? code : (code + 1) / 2;
            i += bytes + (bytes & 1);
            if (i > n)
                return truncated();
        }
    }
    // Some writers leave out the end code after the last row.
    return row >= height - 1 ? QString() : truncated();
}

} // namespace ImageIO::detail
