// libFuzzer target: a whole face file in memory, read as a plain ".mff" file and, enciphered as
// the model faces are, as an ".eff" file; its picture payload decoded as the make-up view
// decodes it.
#include "FaceFile.h"
#include "FuzzSupport.h"
#include "ImageIO.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureFuzzApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    TRegionRecord record{};
    QByteArray stream;
    const bool read = ParseFaceFile(bytes, false, record, stream);
    // Anything as long as a region record is a face file; what follows it is the picture.
    FUZZ_CHECK(read == (size >= sizeof(TRegionRecord)));
    if (!read)
        return 0;
    FUZZ_CHECK(std::memcmp(&record, data, sizeof record) == 0);
    FUZZ_CHECK(stream == bytes.mid(kRegionRecordSize));
    for (const TRegionPolygon& polygon : record.Regions)
        FUZZ_CHECK(polygon.usableCount() >= 0 &&
                   polygon.usableCount() <= TRegionPolygon::kMaxPoints);

    // The same file enciphered reads back to the same record and picture bytes.
    QByteArray payload = stream;
    EncipherFacePayload(payload);
    TRegionRecord deciphered{};
    QByteArray plain;
    FUZZ_CHECK(ParseFaceFile(bytes.left(kRegionRecordSize) + payload, true, deciphered, plain));
    FUZZ_CHECK(std::memcmp(&deciphered, &record, sizeof record) == 0);
    FUZZ_CHECK(plain == stream);

    const ImageIO::DecodeResult result = ImageIO::decode(stream);
    FUZZ_CHECK(result.ok() == result.error.isEmpty());
    if (result.ok())
        FUZZ_CHECK(result.image.width() <= ImageIO::kMaxSide &&
                   result.image.height() <= ImageIO::kMaxSide);
    return 0;
}
