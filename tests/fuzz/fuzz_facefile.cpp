// libFuzzer target: a whole face file in memory, read as ".eff" or ".mff" by its first byte,
// and its picture payload decoded as the make-up view would.
#include "FaceFile.h"
#include "ImageIO.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_facefile";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    if (size == 0)
        return 0;
    const bool enciphered = (data[0] & 1) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    TRegionRecord record{};
    QByteArray stream;
    if (!ParseFaceFile(bytes, enciphered, record, stream))
        return 0;
    for (const TRegionPolygon& polygon : record.Regions)
        if (polygon.usableCount() < 0 || polygon.usableCount() > TRegionPolygon::kMaxPoints)
            __builtin_trap();
    const ImageIO::DecodeResult result = ImageIO::decode(stream);
    if (result.ok() && (result.image.width() > ImageIO::kMaxSide ||
                        result.image.height() > ImageIO::kMaxSide))
        __builtin_trap();
    return 0;
}
