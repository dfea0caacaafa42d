#include "JpegReader.h"

#include "FormatChecks.h"
#include "Threads.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <jpeglib.h>
// after jpeglib.h, whose configuration decides which messages exist
#include <jerror.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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

// A large picture shown turned, and a file streamed to a sink, are decoded in bands of rows
// into a few small buffers that stay in the processor's cache, the way djpeg decodes, while a
// second thread takes each finished band (stores it turned into the picture, or writes it out)
// as the next one is decoded: the decoder never waits on main memory, and both cores work.
class BandPipe
{
public:
    // Consume(rows, first row, row count) runs on the second thread, once per band in order;
    // it returns false to stop the decoding.
    using Consumer = std::function<bool(const JSAMPROW* rows, int first, int count)>;

    BandPipe(size_t rowBytes, int bandRows, Consumer consume)
        : m_bandRows(bandRows), m_stride((rowBytes + 31) / 32 * 32), m_consume(std::move(consume)),
          m_storage(m_stride * size_t(bandRows) * kBuffers + 64),
          m_rows(size_t(bandRows) * kBuffers)
    {
        // Every row starts 8 bytes past a 32-byte boundary. libjpeg-turbo's colour conversion
        // writes rows that start on a vector boundary with stores that bypass the cache, which
        // suits a picture's memory but not a band that is read again at once.
        uchar* base =
            m_storage.data() + (32 - reinterpret_cast<uintptr_t>(m_storage.data()) % 32) + 8;
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rows[i] = base + i * m_stride;
        m_thread = std::thread(Threads::AwayFromHere([this] { run(); }));
    }
    ~BandPipe() { finish(); }
    BandPipe(const BandPipe&) = delete;
    BandPipe& operator=(const BandPipe&) = delete;

    int bandRows() const { return m_bandRows; }

    // The rows of the next free buffer, once the consumer has let go of it; null when the
    // consumer has stopped.
    JSAMPROW* acquire()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_produced - m_consumed < kBuffers; });
        return m_stopped ? nullptr : m_rows.data() + (m_produced % kBuffers) * m_bandRows;
    }

    // Hands the buffer acquire() gave over to the consumer: Count rows from row First.
    void publish(int first, int count)
    {
        {
            std::lock_guard lock(m_mutex);
            m_bands[m_produced % kBuffers] = {first, count};
            ++m_produced;
        }
        m_changed.notify_all();
    }

    // Waits until the consumer has taken every published band; false when it stopped early.
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return !m_stopped;
    }

private:
    static constexpr int kBuffers = 3;

    void run()
    {
        for (;;) {
            Band band;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_closed || m_consumed < m_produced; });
                if (m_consumed == m_produced)
                    return; // closed, and nothing left
                band = m_bands[m_consumed % kBuffers];
            }
            const JSAMPROW* rows = m_rows.data() + (m_consumed % kBuffers) * m_bandRows;
            const bool more = m_consume(rows, band.first, band.count);
            {
                std::lock_guard lock(m_mutex);
                ++m_consumed;
                m_stopped = !more;
            }
            m_changed.notify_all();
            if (!more)
                return;
        }
    }

    struct Band
    {
        int first = 0;
        int count = 0;
    };
    const int m_bandRows;
    const size_t m_stride;
    const Consumer m_consume;
    std::vector<uchar> m_storage;
    std::vector<JSAMPROW> m_rows;
    Band m_bands[kBuffers];
    std::mutex m_mutex;
    std::condition_variable m_changed;
    long long m_produced = 0;
    long long m_consumed = 0;
    bool m_closed = false;
    bool m_stopped = false;
    std::thread m_thread;
};

// Pictures from this many bytes on are large: their memory is faulted in ahead of the decoder
// (Prefault), and one shown turned is decoded in bands on two threads.
constexpr size_t kLargeBytes = 8 * 1024 * 1024;

// Rows in a band: about half a megabyte, and a whole number of the 16-row groups libjpeg
// makes at once from a subsampled file.
int bandRowsFor(size_t rowBytes)
{
    const size_t rows = (512 * 1024 / std::max<size_t>(rowBytes, 1)) / 16 * 16;
    return static_cast<int>(std::clamp<size_t>(rows, 16, 256));
}

// A Format_RGB32 picture of Width x Height whose memory is not touched yet: a large one is
// backed by huge pages where the system offers them, so that it costs a few dozen page
// faults instead of tens of thousands. Its pixels start 8 bytes past a 32-byte boundary, as
// the band buffers' rows do: libjpeg-turbo writes rows that start on a vector boundary with
// stores that bypass the cache and wait on main memory. Null when there is not enough memory.
QImage uninitialisedPicture(int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (bytes < kLargeBytes)
        return QImage(width, height, QImage::Format_RGB32);
    constexpr size_t kHugePage = 2 * 1024 * 1024;
    constexpr size_t kOffset = 8;
    const size_t rounded = (bytes + kOffset + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (!memory)
        return QImage();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(memory, rounded, MADV_HUGEPAGE); // only advice: without it, ordinary pages
#endif
    return QImage(
        static_cast<uchar*>(memory) + kOffset, width, height, qsizetype(width) * 4,
        QImage::Format_RGB32, [](void* block) { std::free(block); }, memory);
}

// Faults in the fresh memory of a large picture on a thread of its own, from the top down,
// while the decoder writes the picture from the top down on its own thread: the decoder then
// finds its rows' memory there instead of stopping at each new page while the system finds and
// clears one. The pages' contents are left as they are, so that the two may meet anywhere.
// Stopped and waited for when it goes; nothing off Linux or where the system cannot do it.
class Prefault
{
public:
    Prefault(uchar* start, size_t bytes)
    {
#if defined(__linux__)
        m_thread = std::thread(Threads::AwayFromHere([this, start, bytes] {
#ifndef MADV_POPULATE_WRITE
            constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14
#endif
            constexpr size_t kChunk = 4 * 1024 * 1024;
            const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            // The page the data start in, found from the address's own bits: an integer made
            // back into a pointer is the point here.
            auto* first = reinterpret_cast<uchar*>( // NOLINT(performance-no-int-to-ptr)
                reinterpret_cast<uintptr_t>(start) & ~(page - 1));
            const size_t total = bytes + size_t(start - first);
            for (size_t at = 0; at < total && !m_stop.load(std::memory_order_relaxed); at += kChunk)
                if (madvise(first + at, std::min(kChunk, total - at), MADV_POPULATE_WRITE) != 0)
                    return; // an older system: the decoder's writes fault the pages in
        }));
#else
        (void)start;
        (void)bytes;
#endif
    }
    ~Prefault()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    Prefault(const Prefault&) = delete;
    Prefault& operator=(const Prefault&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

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

// Reads the pixels band by band into the buffers of Pipe. False after a libjpeg error, as
// readPixels; *Stopped is set when the consumer stopped taking bands.
bool readBands(Session& s, BandPipe& pipe, bool* incomplete, bool* stopped)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_start_decompress(&s.info);
    if (s.err.ranOut && !allScansRead(s.info)) {
        *incomplete = true;
        return false;
    }
    while (s.info.output_scanline < s.info.output_height) {
        JSAMPROW* rows = pipe.acquire();
        if (!rows) {
            *stopped = true;
            return true;
        }
        const JDIMENSION first = s.info.output_scanline;
        const JDIMENSION end =
            std::min<JDIMENSION>(first + JDIMENSION(pipe.bandRows()), s.info.output_height);
        while (s.info.output_scanline < end)
            jpeg_read_scanlines(&s.info, rows + (s.info.output_scanline - first),
                                end - s.info.output_scanline);
        pipe.publish(int(first), int(end - first));
    }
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

namespace {

// Stores Count decoded rows from row First (Width pixels each, of a picture Height rows high
// as stored in the file) into Bits, a picture turned by the EXIF Orientation: the way it is
// shown, as oriented() turns a whole picture.
void storeBand(uchar* bits, size_t stride, int orientation, int width, int height,
               const JSAMPROW* rows, int first, int count)
{
    const size_t rowBytes = size_t(width) * 4;
    if (orientation <= 4) {
        // Rows stay rows: upside down for 3 and 4, mirrored for 2 and 3.
        const bool flipped = orientation == 3 || orientation == 4;
        const bool mirrored = orientation == 2 || orientation == 3;
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            auto* to =
                reinterpret_cast<quint32*>(bits + size_t(flipped ? height - 1 - y : y) * stride);
            const auto* from = reinterpret_cast<const quint32*>(rows[i]);
            if (!mirrored)
                std::memcpy(to, from, rowBytes);
            else
                std::reverse_copy(from, from + width, to);
        }
        return;
    }
    // Rows become columns: stored row y is shown as column y (5, 8) or height - 1 - y (6, 7),
    // its pixels going down (5, 6) or up (7, 8). The band's rows are taken together, so that
    // each shown row gets a run of neighbouring pixels at once.
    const bool columnFromRight = orientation == 6 || orientation == 7;
    const bool upwards = orientation == 7 || orientation == 8;
    const size_t words = stride / 4;
    auto* picture = reinterpret_cast<quint32*>(bits);
    for (int x = 0; x < width; ++x) {
        quint32* to = picture + size_t(upwards ? width - 1 - x : x) * words;
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            to[columnFromRight ? height - 1 - y : y] = reinterpret_cast<const quint32*>(rows[i])[x];
        }
    }
}

// What the header tells before any pixel is decoded.
struct Header
{
    int orientation = 1;
    QByteArray iccProfile;
};

// Reads the header and prepares the decoder for Layout. False when the file is refused (the
// reason in Out) or left to another decoder (Out.handled false).
bool start(Session& s, const QByteArray& data, J_COLOR_SPACE layout, JpegDecode& out,
           Header& header)
{
    if (!readHeader(s, data)) {
        out.handled = true;
        out.error = damaged(s.err.message);
        return false;
    }
    if (s.info.num_components != 1 && s.info.num_components != 3)
        return false;
    if (s.info.jpeg_color_space != JCS_GRAYSCALE && s.info.jpeg_color_space != JCS_YCbCr &&
        s.info.jpeg_color_space != JCS_RGB)
        return false;
    out.handled = true;
    if (!acceptableSize(s.info.image_width, s.info.image_height)) {
        out.error = tooLarge(s.info.image_width, s.info.image_height);
        return false;
    }
    // The saved markers go with the header's memory when decoding finishes: read them now.
    header.orientation = exifOrientation(s.info);
    JOCTET* icc = nullptr;
    unsigned iccLength = 0;
    if (readIcc(s, &icc, &iccLength) && icc)
        header.iccProfile = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccLength));
    std::free(icc);
    s.info.out_color_space = layout;
    return true;
}

// The reason a decode that went wrong failed: data that ran out before the picture was whole
// mean the file was cut short.
QString failure(const Session& s, bool incomplete)
{
    return incomplete || s.err.ranOut ? truncated() : damaged(s.err.message);
}

} // namespace

JpegDecode readJpeg(const QByteArray& data, QSize bound, bool endMarkerMissing)
{
    JpegDecode out;
    Session s;
    s.err.endMayBeMissing = endMarkerMissing;
    Header header;
    if (!start(s, data, kPixelLayout, out, header))
        return out;
    const int width = static_cast<int>(s.info.image_width);
    const int height = static_cast<int>(s.info.image_height);
    const bool turned = header.orientation >= 5;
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
    if (!calcOutputSize(s)) {
        out.error = damaged(s.err.message);
        return out;
    }

    const int decodedWidth = static_cast<int>(s.info.output_width);
    const int decodedHeight = static_cast<int>(s.info.output_height);
    const bool large = size_t(decodedWidth) * size_t(decodedHeight) * 4 >= kLargeBytes;
    // A large picture is stored turned the way it is shown as its bands come in, instead of
    // being turned afterwards into a second full-size copy.
    const bool turnInBands = large && header.orientation != 1;
    QImage image = turnInBands && turned ? uninitialisedPicture(decodedHeight, decodedWidth)
                                         : uninitialisedPicture(decodedWidth, decodedHeight);
    if (image.isNull()) {
        out.error = tr("There is not enough memory to read the picture.");
        return out;
    }
    bool incomplete = false;
    uchar* const bits = image.bits();
    const size_t rowBytes = size_t(decodedWidth) * 4;
    if (turnInBands) {
        const size_t stride = size_t(image.bytesPerLine());
        const int orientation = header.orientation;
        BandPipe pipe(rowBytes, bandRowsFor(rowBytes),
                      [&](const JSAMPROW* rows, int first, int count) {
                          storeBand(bits, stride, orientation, decodedWidth, decodedHeight, rows,
                                    first, count);
                          return true;
                      });
        bool stopped = false;
        const bool read = readBands(s, pipe, &incomplete, &stopped);
        pipe.finish();
        if (!read) {
            out.error = failure(s, incomplete);
            return out;
        }
    } else {
        std::vector<JSAMPROW> rows(s.info.output_height);
        for (size_t y = 0; y < rows.size(); ++y)
            rows[y] = bits + y * rowBytes;
        std::optional<Prefault> prefault;
        if (large)
            prefault.emplace(bits, size_t(image.sizeInBytes()));
        if (!readPixels(s, rows.data(), &incomplete)) {
            out.error = failure(s, incomplete);
            return out;
        }
    }

    if (s.info.density_unit == 1 || s.info.density_unit == 2) {
        const double perMetre = s.info.density_unit == 1 ? 100.0 / 2.54 : 100.0;
        image.setDotsPerMeterX(int(perMetre * s.info.X_density));
        image.setDotsPerMeterY(int(perMetre * s.info.Y_density));
    }
    if (!header.iccProfile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(header.iccProfile));
    if (!turnInBands)
        image = oriented(std::move(image), header.orientation);
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    out.image = std::move(image);
    return out;
}

JpegStream streamJpeg(const QByteArray& data, bool endMarkerMissing, RgbRowSink& sink)
{
    JpegStream out;
    JpegDecode header;
    Session s;
    s.err.endMayBeMissing = endMarkerMissing;
    Header extra;
    const bool started = start(s, data, JCS_EXT_RGB, header, extra);
    out.handled = header.handled && extra.orientation == 1;
    out.error = header.error;
    if (!started || !out.handled)
        return out;
    if (!calcOutputSize(s)) {
        out.error = damaged(s.err.message);
        return out;
    }
    const int width = static_cast<int>(s.info.output_width);
    const int height = static_cast<int>(s.info.output_height);
    if (!sink.begin(width, height)) {
        out.stopped = true;
        return out;
    }
    const size_t rowBytes = size_t(width) * 3;
    // The sink takes a band as one block; the rows are gathered on the second thread.
    std::vector<uchar> block;
    BandPipe pipe(rowBytes, bandRowsFor(rowBytes), [&](const JSAMPROW* rows, int, int count) {
        block.resize(rowBytes * size_t(count));
        for (int i = 0; i < count; ++i)
            std::memcpy(block.data() + size_t(i) * rowBytes, rows[i], rowBytes);
        return sink.rows(block.data(), count);
    });
    bool incomplete = false;
    bool stopped = false;
    const bool read = readBands(s, pipe, &incomplete, &stopped);
    stopped = !pipe.finish() || stopped;
    if (!read)
        out.error = failure(s, incomplete);
    else
        out.stopped = stopped;
    return out;
}

} // namespace ImageIO::detail
