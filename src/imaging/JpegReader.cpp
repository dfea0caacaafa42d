#include "JpegReader.h"

#include "FormatChecks.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <jpeglib.h>
// after jpeglib.h, whose configuration decides which messages exist
#include <jerror.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ImageIO::detail {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ImageIO", text);
}

// libjpeg writes each pixel as Qt's 0xffRRGGBB word: libjpeg-turbo fills the unused byte of
// its RGBX layouts with 0xff.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kPixelLayout = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kPixelLayout = JCS_EXT_XRGB;
#endif

// A large decoded picture costs tens of thousands of page faults as the decoder first writes
// each page. Its memory is therefore prepared by a second thread, ahead of the decoder, while
// the decoder works; the contents are never touched, so the two do not race. The block is
// shared by the picture and the preparing thread and freed by whichever lets go last.
struct SharedBlock
{
    void* memory = nullptr;
    std::atomic<int> owners{2};
};

void releaseBlock(void* info)
{
    auto* block = static_cast<SharedBlock*>(info);
    if (block->owners.fetch_sub(1) == 1) {
        std::free(block->memory);
        delete block;
    }
}

struct Preallocated
{
    QImage image;
    std::thread preparer;
    SharedBlock* block = nullptr;

    ~Preallocated()
    {
        if (preparer.joinable())
            preparer.join();
        if (block)
            releaseBlock(block);
    }
};

// A Format_RGB32 picture of Width x Height, its memory prepared ahead of the decoder when it
// is large; null when there is not enough memory.
void allocate(Preallocated& out, int width, int height)
{
    constexpr size_t kPage = 4096;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes < 8 * 1024 * 1024) {
        out.image = QImage(width, height, QImage::Format_RGB32);
        return;
    }
    const size_t rounded = (bytes + kPage - 1) / kPage * kPage;
    void* memory = std::aligned_alloc(kPage, rounded);
    if (!memory)
        return;
    out.block = new SharedBlock{memory};
    out.image = QImage(static_cast<uchar*>(memory), width, height, qsizetype(width) * 4,
                       QImage::Format_RGB32, releaseBlock, out.block);
#if defined(MADV_POPULATE_WRITE)
    out.preparer = std::thread([memory, rounded] {
        constexpr size_t kChunk = 4 * 1024 * 1024;
        auto* base = static_cast<char*>(memory);
        for (size_t at = 0; at < rounded; at += kChunk)
            if (madvise(base + at, std::min(kChunk, rounded - at), MADV_POPULATE_WRITE) != 0)
                break; // an older system without it: the decoder takes the faults itself
    });
#endif
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the decoding step that was running. Warnings that mean the picture data are cut short or
// damaged are fatal too, since libjpeg would otherwise hand back grey or garbled rows.
struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    // The file may lack its end marker: running out of data is then harmless as long as the
    // decoder never needs a bit that is not there (it says so with JWRN_HIT_MARKER).
    bool endMayBeMissing = false;
    // The decoder ran out of data and put an end marker of its own in its place.
    bool ranOut = false;
};

[[noreturn]] void failJpeg(j_common_ptr info)
{
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void onJpegMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace output
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
        err->ranOut = true;
        if (err->endMayBeMissing) {
            ++info->err->num_warnings; // the end marker libjpeg puts in its place will do
            break;
        }
        failJpeg(info);
    case JWRN_HIT_MARKER: // after JWRN_JPEG_EOF: a scan that needed more data than it had
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
        failJpeg(info);
    default:
        ++info->err->num_warnings; // stray bytes, unknown revisions and the like are harmless
    }
}

// Everything a decoding step uses lives here, outside the steps' own frames, so that a jump
// out of libjpeg passes over no object with a destructor.
struct Session
{
    jpeg_decompress_struct info{};
    ErrorManager err;
    bool created = false;

    Session()
    {
        info.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = failJpeg;
        err.pub.emit_message = onJpegMessage;
    }
    ~Session()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// The decoding steps. Each returns false after a libjpeg error, with the reason in
// err.message; they hold no object with a destructor.
bool readHeader(Session& s, const QByteArray& data)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_create_decompress(&s.info);
    s.created = true;
    jpeg_mem_src(&s.info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&s.info, JPEG_APP0 + 1, 0xFFFF); // EXIF
    jpeg_save_markers(&s.info, JPEG_APP0 + 2, 0xFFFF); // ICC profile
    jpeg_read_header(&s.info, TRUE);
    return true;
}

bool calcOutputSize(Session& s)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_calc_output_dimensions(&s.info);
    return true;
}

// True when every coefficient of every component of a progressive picture got its last
// refinement scan. libjpeg keeps, per coefficient, the bit position its scans have reached
// (-1: never sent); a picture that lost scans at its end shows them as still above 0.
bool allScansRead(const jpeg_decompress_struct& info)
{
    if (!info.progressive_mode || !info.coef_bits)
        return true;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return false;
    return true;
}

// Reads the pixels. False after a libjpeg error, with the reason in err.message, or when a
// file without its end marker turns out to have lost scans (Incomplete is then set).
bool readPixels(Session& s, JSAMPROW* rows, bool* incomplete)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_start_decompress(&s.info);
    // A progressive picture's scans are all read by now, before its rows are made.
    if (s.err.ranOut && !allScansRead(s.info)) {
        *incomplete = true;
        return false;
    }
    while (s.info.output_scanline < s.info.output_height)
        jpeg_read_scanlines(&s.info, rows + s.info.output_scanline,
                            s.info.output_height - s.info.output_scanline);
    jpeg_finish_decompress(&s.info);
    return true;
}

bool readIcc(Session& s, JOCTET** icc, unsigned* length)
{
    if (setjmp(s.err.jump))
        return false;
    return jpeg_read_icc_profile(&s.info, icc, length);
}

// The EXIF orientation (1..8) of the first EXIF segment, 1 when there is none.
int exifOrientation(const jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 ||
            std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        const uchar* t = m->data + 6; // TIFF header
        const qsizetype n = m->data_length - 6;
        const bool little = t[0] == 'I' && t[1] == 'I';
        if (!little && !(t[0] == 'M' && t[1] == 'M'))
            return 1;
        auto u16 = [&](qsizetype at) -> quint32 {
            return little ? t[at] | t[at + 1] << 8 : t[at] << 8 | t[at + 1];
        };
        auto u32 = [&](qsizetype at) -> quint32 {
            return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
        };
        if (u16(2) != 42)
            return 1;
        const qsizetype dir = u32(4);
        if (dir < 8 || dir + 2 > n)
            return 1;
        const qsizetype count = u16(dir);
        for (qsizetype i = 0; i < count && dir + 2 + 12 * (i + 1) <= n; ++i) {
            const qsizetype e = dir + 2 + 12 * i;
            if (u16(e) == 0x0112) {
                const quint32 value = u16(e + 8);
                return value >= 1 && value <= 8 ? int(value) : 1;
            }
        }
        return 1;
    }
    return 1;
}

// Turns a picture as stored into the way the camera was held.
QImage oriented(QImage image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

QString damaged(const char* detail)
{
    return tr("The file is damaged (%1).").arg(QString::fromLocal8Bit(detail));
}

QString truncated()
{
    return tr("The file is truncated.");
}

} // namespace

JpegDecode readJpeg(const QByteArray& data, QSize bound, bool endMarkerMissing)
{
    JpegDecode out;
    Session s;
    s.err.endMayBeMissing = endMarkerMissing;
    if (!readHeader(s, data)) {
        out.handled = true;
        out.error = damaged(s.err.message);
        return out;
    }
    if (s.info.num_components != 1 && s.info.num_components != 3)
        return out;
    if (s.info.jpeg_color_space != JCS_GRAYSCALE && s.info.jpeg_color_space != JCS_YCbCr &&
        s.info.jpeg_color_space != JCS_RGB)
        return out;
    out.handled = true;
    const int width = static_cast<int>(s.info.image_width);
    const int height = static_cast<int>(s.info.image_height);
    if (!acceptableSize(s.info.image_width, s.info.image_height)) {
        out.error = tooLarge(s.info.image_width, s.info.image_height);
        return out;
    }

    // The saved markers go with the header's memory when decoding finishes: read them now.
    const int orientation = exifOrientation(s.info);
    QByteArray iccProfile;
    JOCTET* icc = nullptr;
    unsigned iccLength = 0;
    if (readIcc(s, &icc, &iccLength) && icc)
        iccProfile = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccLength));
    std::free(icc);
    const bool turned = orientation >= 5;
    const QSize shown = turned ? QSize(height, width) : QSize(width, height);
    const QSize target = fitted(shown, bound);
    const QSize storedTarget = turned ? target.transposed() : target;
    // The smallest of libjpeg's fast reduced scales that still covers the target.
    int denominator = 1;
    while (denominator < 8 &&
           (width + 2 * denominator - 1) / (2 * denominator) >= storedTarget.width() &&
           (height + 2 * denominator - 1) / (2 * denominator) >= storedTarget.height())
        denominator *= 2;
    s.info.scale_num = 1;
    s.info.scale_denom = static_cast<unsigned>(denominator);
    s.info.out_color_space = kPixelLayout;
    if (!calcOutputSize(s)) {
        out.error = damaged(s.err.message);
        return out;
    }

    Preallocated prepared;
    allocate(prepared, static_cast<int>(s.info.output_width),
             static_cast<int>(s.info.output_height));
    if (prepared.image.isNull()) {
        out.error = tr("There is not enough memory to read the picture.");
        return out;
    }
    std::vector<JSAMPROW> rows(s.info.output_height);
    for (int y = 0; y < prepared.image.height(); ++y)
        rows[y] = prepared.image.scanLine(y);
    bool incomplete = false;
    if (!readPixels(s, rows.data(), &incomplete)) {
        // Data that ran out before the picture was whole: the file was cut short.
        out.error = incomplete || s.err.ranOut ? truncated() : damaged(s.err.message);
        return out;
    }

    QImage image = std::move(prepared.image);
    if (s.info.density_unit == 1 || s.info.density_unit == 2) {
        const double perMetre = s.info.density_unit == 1 ? 100.0 / 2.54 : 100.0;
        image.setDotsPerMeterX(int(perMetre * s.info.X_density));
        image.setDotsPerMeterY(int(perMetre * s.info.Y_density));
    }
    if (!iccProfile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(iccProfile));
    image = oriented(std::move(image), orientation);
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    out.image = std::move(image);
    return out;
}

} // namespace ImageIO::detail
