/*
 * Reads image files as raw bytes to name their format, find the size their header states and tell
 * whether the data are complete, without decoding a pixel. sniffFormat yields a format name,
 * probeSize takes such a name, and each structure check walks the blocks of one format. A
 * structure check returns an empty string when it has no objection and a translated message
 * otherwise. No state is kept between calls. The PNG, JPEG and GIF walks start behind the
 * signature without testing it, so the format must be known first.
 */
#include "FormatChecks.h"

#include "ImageIO.h"
#include "PcxReader.h"
#include "TgaReader.h"

#include <QCoreApplication>
#include <QList>

#include <cstdlib>
#include <cstring>

namespace ImageIO::detail {

namespace {

// For data that end before a length or offset they declare; damaged() is for values that cannot be
// right wherever the file ends.
QString truncated()
{
    return QCoreApplication::translate("ImageIO", "The file is truncated.");
}

QString damaged()
{
    return QCoreApplication::translate("ImageIO", "The file is damaged.");
}

// Each byte is widened before the shift, so a top byte of 0x80 or more does not run into the sign
// of an int. Like the other readers here it checks no bounds: the caller must know that the bytes
// exist.
quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 be32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

int be16(const uchar* p)
{
    return p[0] << 8 | p[1];
}

// Reads the entries of a TIFF file's first directory.
struct TiffReader
{
    // The bytes are borrowed and must outlive the reader. There must be at least eight of them,
    // since entries() reads the directory offset at byte 4 before any test.
    const uchar* p;
    qsizetype n;
    bool little;

    static int typeSize(quint32 type)
    {
        switch (type) {
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        // Types not listed count as one byte per value, unknown ones included.
        default:
            return 1;
        }
    }

    quint32 u16(qsizetype at) const { return little ? le16(p + at) : be16(p + at); }
    quint32 u32(qsizetype at) const { return little ? le32(p + at) : be32(p + at); }

    // Calls Visit(tag, type, count, valueAt) for each entry; false when the directory lies
    // outside the file.
    template <typename Visit> bool entries(const Visit& visit) const
    {
        // An offset below 8 would put the directory inside the file header.
        const qsizetype dir = u32(4);
        if (dir < 8 || dir + 2 > n)
            return false;
        const int count = static_cast<int>(u16(dir));
        // Each entry takes 12 bytes: a directory at 8 with 10 entries needs 8 + 2 + 120 = 130
        // bytes.
        if (dir + 2 + qsizetype(count) * 12 > n)
            return false;
        for (int i = 0; i < count; ++i) {
            const qsizetype e = dir + 2 + qsizetype(i) * 12;
            const quint32 type = u16(e + 2);
            const quint32 values = u32(e + 4);
            qsizetype at = e + 8;
            // Values of up to four bytes in total sit in the entry itself; otherwise the field
            // holds their file offset. Two values of type 3 fit, three take 6 bytes and lie
            // elsewhere. That offset is not tested here, so the visitor must compare it with the
            // file size before reading.
            if (qint64(values) * typeSize(type) > 4)
                at = u32(e + 8);
            visit(u16(e), type, values, at);
        }
        return true;
    }

    // Type 3 is read as two bytes and every other type as four, whatever typeSize says. The result
    // is unsigned in 64 bits, so an offset and a size can be added without wrapping.
    qint64 value(quint32 type, qsizetype at, quint32 index) const
    {
        if (type == 3)
            return u16(at + 2 * qsizetype(index));
        return u32(at + 4 * qsizetype(index));
    }
};

// The literals keep their zero byte, so all four signature bytes are compared. The variant with
// '+' in place of '*' is left out, although sniffFormat calls it tiff too.
bool isClassicTiff(const QByteArray& data)
{
    return data.size() >= 8 && (data.startsWith(QByteArrayLiteral("II*\0")) ||
                                data.startsWith(QByteArrayLiteral("MM\0*")));
}

} // namespace

bool acceptableSize(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

QString tooLarge(qint64 w, qint64 h)
{
    return QCoreApplication::translate("ImageIO", "The picture is too large (%1 × %2 pixels).")
        .arg(w)
        .arg(h);
}

QString invalidSize(qint64 w, qint64 h)
{
    return QCoreApplication::translate(
               "ImageIO", "The picture's header is invalid: it gives a size of %1 × %2 pixels.")
        .arg(w)
        .arg(h);
}

QString sizeRefusal(qint64 w, qint64 h)
{
    // A width or height of nothing or less is no size at all, however small.
    return w <= 0 || h <= 0 ? invalidSize(w, h) : tooLarge(w, h);
}

// An empty or invalid bound means no limit, and a picture that already fits is never enlarged.
QSize fitted(QSize size, QSize bound)
{
    if (!bound.isValid() || bound.isEmpty() ||
        (size.width() <= bound.width() && size.height() <= bound.height()))
        return size;
    QSize s = size.scaled(bound, Qt::KeepAspectRatio);
    // Scaling can round a thin side down to nothing: 1000 x 1 into 100 x 100 gives 100 x 0, which
    // becomes 100 x 1.
    return s.expandedTo(QSize(1, 1));
}

// Returns false, with the outputs untouched, when the size is not found or the format has no
// branch here. The numbers are passed on as the header gives them, possibly zero, negative or
// huge, so the caller still has to judge them. The component count is written for JPEG alone, and
// only if a pointer is given.
bool probeSize(const QByteArray& data, const QString& format, qint64* width, qint64* height,
               int* components)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (format == QLatin1String("png")) {
        if (n < 24 || std::memcmp(p + 12, "IHDR", 4) != 0)
            return false;
        *width = be32(p + 16);
        *height = be32(p + 20);
        return true;
    }
    if (format == QLatin1String("bmp")) {
        if (n < 26)
            return false;
        // The 12-byte header stores 16-bit sizes, the longer ones signed 32-bit sizes. A negative
        // height means rows stored from the top down; widening before abs keeps even -2147483648
        // correct.
        if (le32(p + 14) == 12) {
            *width = le16(p + 18);
            *height = le16(p + 20);
        } else {
            *width = static_cast<qint32>(le32(p + 18));
            *height = std::abs(qint64(static_cast<qint32>(le32(p + 22))));
        }
        return true;
    }
    if (format == QLatin1String("gif")) {
        if (n < 10)
            return false;
        // The logical screen is what gets allocated; a first picture larger than it is
        // refused by the decoder.
        *width = le16(p + 6);
        *height = le16(p + 8);
        return true;
    }
    if (format == QLatin1String("jpeg")) {
        qsizetype i = 2;
        while (i + 4 <= n) {
            if (p[i] != 0xFF) {
                ++i;
                continue;
            }
            const uchar m = p[i + 1];
            // Fill bytes and markers without a length field. One step is enough: a second 0xFF may
            // itself begin a marker, and any other code is then skipped as a stray byte.
            if (m == 0xFF || m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
                ++i;
                continue;
            }
            // Frame headers use the codes 0xC0 to 0xCF, except three in that range that have other
            // meanings. The height comes before the width.
            const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
            if (sof) {
                if (i + 10 > n)
                    return false;
                *height = be16(p + i + 5);
                *width = be16(p + i + 7);
                if (components)
                    *components = p[i + 9];
                return true;
            }
            // The frame header has to come before the first scan, so there is no size left to
            // find.
            if (m == 0xDA || m == 0xD9)
                return false;
            // The length counts its own two bytes but not the marker's. Even a length of 0 moves
            // on by two, so the loop always ends.
            i += 2 + be16(p + i + 2);
        }
        return false;
    }
    if (format == QLatin1String("tiff") && isClassicTiff(data)) {
        const TiffReader tiff{p, n, p[0] == 'I'};
        // -1 stands for a tag not seen. It also covers a directory outside the file, where the
        // visitor is never called.
        qint64 w = -1;
        qint64 h = -1;
        tiff.entries([&](quint32 tag, quint32 type, quint32 count, qsizetype at) {
            if ((tag == 256 || tag == 257) && count >= 1 && (type == 3 || type == 4) && at + 4 <= n)
                (tag == 256 ? w : h) = tiff.value(type, at, 0);
        });
        if (w < 0 || h < 0)
            return false;
        *width = w;
        *height = h;
        return true;
    }
    return false;
}

QString checkTiffStructure(const QByteArray& data)
{
    // libtiff hands back a picture whose missing strips are blank; every strip or tile of the
    // first picture must lie inside the file.
    if (!isClassicTiff(data))
        return {};
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    const TiffReader tiff{p, n, p[0] == 'I'};
    struct Array
    {
        quint32 type = 0, count = 0;
        qsizetype at = -1;
    } offsets, sizes;
    bool inside = true;
    const bool ok = tiff.entries([&](quint32 tag, quint32 type, quint32 count, qsizetype at) {
        // Every value of the directory (colour map, strip tables, texts) must be in the file.
        if (at + qint64(count) * TiffReader::typeSize(type) > n)
            inside = false;
        if (tag == 273 || tag == 324)
            offsets = {type, count, at};
        else if (tag == 279 || tag == 325)
            sizes = {type, count, at};
    });
    if (!ok || !inside)
        return truncated();
    // Without two tables of equal length, offsets and sizes cannot be paired, so no verdict is
    // given.
    if (offsets.at < 0 || sizes.at < 0 || offsets.count != sizes.count)
        return {};
    // These widths follow value(), not typeSize(): a table of ten one-byte values passes the test
    // above with 10 bytes, but value() would read 40.
    const int width = offsets.type == 3 ? 2 : 4;
    const int widthSizes = sizes.type == 3 ? 2 : 4;
    if (offsets.at + qint64(offsets.count) * width > n ||
        sizes.at + qint64(sizes.count) * widthSizes > n)
        return truncated();
    for (quint32 i = 0; i < offsets.count; ++i)
        if (tiff.value(offsets.type, offsets.at, i) + tiff.value(sizes.type, sizes.at, i) > n)
            return truncated();
    return {};
}

QString checkPngStructure(const QByteArray& data)
{
    // libpng hands back the rows it got from a file cut short; the chunks must run complete up
    // to the end chunk. Their checksums are libpng's to judge.
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    // The first chunk follows the 8-byte signature.
    qsizetype i = 8;
    bool sawData = false;
    for (;;) {
        if (i + 8 > n)
            return truncated();
        const quint32 length = be32(p + i);
        if (length > 0x7fffffffu)
            return damaged();
        const bool end = std::memcmp(p + i + 4, "IEND", 4) == 0;
        sawData |= std::memcmp(p + i + 4, "IDAT", 4) == 0;
        // Length, type and checksum take 12 bytes besides the data: a first chunk with 13 data
        // bytes ends at 8 + 25 = 33. The end chunk is counted before the test for it below, so it
        // must be complete as well.
        i += 12 + qsizetype(length);
        if (i > n)
            return truncated();
        // Whatever follows the end chunk is ignored. An end without any image data is damage, not
        // a cut.
        if (end)
            return sawData ? QString() : damaged();
    }
}

// Returns an empty string for an unknown format. The distinct signatures are tried first, the
// looser PCX and TGA guesses last, so that they cannot claim a file with a clear signature.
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
    // A 6-byte header and one 16-byte entry must be there. Uncompressed TGA files can also begin
    // with 0, 0, 2, 0; the tests for a picture count above zero and for the entry's zero byte at 9
    // help to keep them apart.
    if (n >= 22 && p[0] == 0 && p[1] == 0 && (p[2] == 1 || p[2] == 2) && p[3] == 0 &&
        le16(p + 4) > 0 && p[9] == 0)
        return p[2] == 1 ? QStringLiteral("ico") : QStringLiteral("cur");
    if (looksLikePcx(data))
        return QStringLiteral("pcx");
    if (looksLikeTga(data))
        return QStringLiteral("tga");
    return {};
}

// An empty result with *endMarkerMissing set means the data stop inside a scan in a way the caller
// may accept. A caller that passes null gets such a file reported as truncated.
QString checkJpegStructure(const QByteArray& data, bool* endMarkerMissing)
{
    // Walks the marker segments and the entropy-coded data after each start of scan up to the
    // end-of-image marker. Embedded thumbnails sit inside APPn segments and are stepped over.
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (endMarkerMissing)
        *endMarkerMissing = false;
    qsizetype i = 2;
    bool sawScan = false;
    // The frame's kind and components, and the components the scans so far have carried.
    int frame = -1;
    QList<int> frameComponents;
    QList<int> scannedComponents;
    // The data stop inside a scan: only the end marker may be missing when the picture is
    // Huffman-coded (a cut there is noticed by the decoder; the arithmetic decoder fills a
    // cut with zeros unnoticed) and, for a sequential picture, every component has had its
    // scan. Whether a progressive picture got all its scans, only decoding tells.
    const auto endsInScan = [&]() -> QString {
        const bool huffman = frame == 0xC0 || frame == 0xC1 || frame == 0xC2;
        bool everyComponent = true;
        for (const int id : std::as_const(frameComponents))
            everyComponent &= scannedComponents.contains(id);
        // A sequential frame with components 1, 2 and 3 whose scans carried only 1 is truncated.
        // With no frame header seen, frame is still -1 and the answer is the same.
        if (!endMarkerMissing || !huffman || (frame != 0xC2 && !everyComponent))
            return truncated();
        *endMarkerMissing = true;
        return {};
    };
    for (;;) {
        while (i < n && p[i] != 0xFF) // stray bytes between segments; libjpeg skips them too
            ++i;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return truncated();
        const uchar marker = p[i++];
        // An end marker before any scan means there is no picture data. Bytes after the end marker
        // are not looked at.
        if (marker == 0xD9)
            return sawScan ? QString() : damaged();
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return truncated();
        const int length = p[i] << 8 | p[i + 1];
        if (length < 2)
            return damaged();
        // The payload starts after the two length bytes, and i moves to the end of the segment. A
        // frame header of length 17 has 15 payload bytes: six fixed ones and three for each of
        // three components.
        const qsizetype segment = i + 2;
        i += length;
        if (i > n)
            return truncated();
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // Only the first frame header counts. A length of 8 guarantees that the component count at
        // payload byte 5 exists; the loop also stops at the segment's end if the count claims too
        // much.
        if (sof && frame < 0 && length >= 8) {
            frame = marker;
            const int count = p[segment + 5];
            for (int c = 0; c < count && segment + 6 + 3 * c < i; ++c)
                frameComponents.append(p[segment + 6 + 3 * c]);
        }
        if (marker != 0xDA)
            continue;
        sawScan = true;
        // A scan header holds a count and then two bytes per component, the first being its id.
        if (length >= 3) {
            const int count = p[segment];
            for (int c = 0; c < count && segment + 1 + 2 * c < i; ++c)
                scannedComponents.append(p[segment + 1 + 2 * c]);
        }
        for (;;) {
            const void* ff = std::memchr(p + i, 0xFF, static_cast<size_t>(n - i));
            if (!ff)
                return endsInScan();
            i = static_cast<const uchar*>(ff) - p;
            qsizetype j = i + 1;
            while (j < n && p[j] == 0xFF)
                ++j;
            if (j >= n)
                return endsInScan();
            // 0xFF followed by 0 is a data byte, and the codes 0xD0 to 0xD7 are restart markers
            // inside the scan. Neither ends it.
            if (p[j] == 0x00 || (p[j] >= 0xD0 && p[j] <= 0xD7)) {
                i = j + 1;
                continue;
            }
            // Steps back onto the 0xFF, because the outer loop looks for it; from the code itself
            // it would run past this marker as if it were a stray byte.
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
    // Signature and screen descriptor take 13 bytes. The colour table after them has 2 to 256
    // entries of three bytes: low bits of 7 give 3 * 256 = 768. An overrun is caught at the top of
    // the loop.
    qsizetype i = 13;
    if (p[10] & 0x80)
        i += 3 * (qsizetype(1) << ((p[10] & 7) + 1));
    // Each sub-block is a size byte and that many bytes of data; size 0 ends the chain and leaves
    // i just behind it. False means the file ran out first.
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
            // The picture descriptor has nine bytes, the last of them the flags that announce a
            // colour table of its own.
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
        // The first test covers the 12-byte header only; the longer headers are read up to byte
        // 33, the end of the compression field.
        if (n < 34)
            return truncated();
        width = static_cast<qint32>(le32(p + 18));
        height = static_cast<qint32>(le32(p + 22));
        bitCount = le16(p + 28);
        // A shorter header has no such field, so 0 stays and the pixels count as uncompressed.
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
        // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which gives 16 bytes.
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
    // Counts finished rows. The last row may lack its own end code, so a height of 10 is satisfied
    // by 9 row ends.
    qint64 row = 0;
    while (i + 2 <= n) {
        const int count = p[i];
        const int code = p[i + 1];
        i += 2;
        // A run is complete in its two bytes, a length and a colour; only a length of 0 introduces
        // an escape code.
        if (count > 0)
            continue;
        if (code == 0) {
            ++row;
        } else if (code == 1) {
            return {};
        } else if (code == 2) {
            if (i + 2 > n)
                return truncated();
            // A jump holds a column step and a row step; the rows it passes count as finished.
            row += p[i + 1];
            i += 2;
        } else {
            // A literal stretch of code pixels takes one byte each, or half a byte in the 4-bit
            // form, padded to an even length. Five pixels take 5 + 1 = 6 bytes or 3 + 1 = 4.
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
