// libFuzzer target: one picture format's reader on whole files in memory, built once for each
// format (LUMISAGE_FUZZ_FORMAT: "jpeg", "png", "bmp", "pcx" or "tga"). Input that is not
// recognised as that format is left to the other targets. JPEG files are also decoded at a
// reduced scale, as thumbnails are, and in bands, as the gallery's large photographs are.
#include "FormatChecks.h"
#include "FuzzSupport.h"
#include "ImageIO.h"
#include "JpegReader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void checkDecoded(const ImageIO::DecodeResult& result)
{
    FUZZ_CHECK(result.ok() == result.error.isEmpty());
    if (!result.ok())
        return;
    FUZZ_CHECK(result.image.width() <= ImageIO::kMaxSide &&
               result.image.height() <= ImageIO::kMaxSide);
    FUZZ_CHECK(qint64(result.image.width()) * result.image.height() <= ImageIO::kMaxPixels);
    FUZZ_CHECK(result.image.format() == QImage::Format_RGB32 ||
               result.image.format() == QImage::Format_ARGB32);
}

// Keeps the rows a banded decode hands over, checking that they come as promised.
class CollectingSink : public ImageIO::RgbRowSink
{
public:
    bool begin(int width, int height) override
    {
        FUZZ_CHECK(!m_begun);
        FUZZ_CHECK(width > 0 && height > 0 && width <= ImageIO::kMaxSide &&
                   height <= ImageIO::kMaxSide);
        m_begun = true;
        m_width = width;
        m_height = height;
        m_rgb.reserve(size_t(width) * 3 * size_t(std::min(height, 64)));
        return true;
    }
    bool rows(const uchar* rgb, int count) override
    {
        FUZZ_CHECK(m_begun && count > 0 && m_rows + count <= m_height);
        m_rgb.insert(m_rgb.end(), rgb, rgb + size_t(m_width) * 3 * size_t(count));
        m_rows += count;
        return true;
    }

    bool m_begun = false;
    int m_width = 0, m_height = 0, m_rows = 0;
    std::vector<uchar> m_rgb;
};

void fuzzJpegPaths(const QByteArray& bytes, const ImageIO::DecodeResult& whole)
{
    bool endMarkerMissing = false;
    if (!ImageIO::detail::checkJpegStructure(bytes, &endMarkerMissing).isEmpty())
        return;
    const QSize bound(40, 30);
    const ImageIO::detail::JpegDecode small =
        ImageIO::detail::readJpeg(bytes, bound, endMarkerMissing);
    if (small.handled && !small.image.isNull())
        FUZZ_CHECK(small.image.width() <= bound.width() && small.image.height() <= bound.height());

    CollectingSink sink;
    const ImageIO::detail::JpegStream stream =
        ImageIO::detail::streamJpeg(bytes, endMarkerMissing, sink);
    if (!stream.handled || !stream.error.isEmpty() || stream.stopped)
        return;
    // Banded or whole, the pixels are the same.
    FUZZ_CHECK(sink.m_rows == sink.m_height);
    FUZZ_CHECK(whole.ok() && whole.image.size() == QSize(sink.m_width, sink.m_height));
    const uchar* p = sink.m_rgb.data();
    for (int y = 0; y < sink.m_height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(whole.image.constScanLine(y));
        for (int x = 0; x < sink.m_width; ++x, p += 3)
            FUZZ_CHECK(p[0] == qRed(line[x]) && p[1] == qGreen(line[x]) && p[2] == qBlue(line[x]));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString format = QStringLiteral(LUMISAGE_FUZZ_FORMAT);
    if (ImageIO::detectFormat(bytes) != format)
        return 0;
    const ImageIO::DecodeResult whole = ImageIO::decode(bytes);
    checkDecoded(whole);
    FUZZ_CHECK(whole.format == format || !whole.ok());
    if (format == QLatin1String("jpeg"))
        fuzzJpegPaths(bytes, whole);
    return 0;
}
