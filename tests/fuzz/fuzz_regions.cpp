// libFuzzer target: the region record at the head of a face file, as the make-up view uses it:
// each outlined region tinted, framed and masked on a face picture of the usual size. The
// record's points come straight from the file, so any number may stand there.
#include "FaceFile.h"
#include "FuzzSupport.h"
#include "PixelOps.h"
#include "TMakeup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureFuzzApplication();
    TRegionRecord record{};
    std::memcpy(&record, data, std::min(size, sizeof record));

    QImage face(228, 314, QImage::Format_RGB32);
    face.fill(qRgb(180, 140, 120));
    for (const TRegionPolygon& region : record.Regions) {
        if (region.Defined == 0)
            continue;
        const QPolygon polygon = TMakeup::polygonOf(region);
        FUZZ_CHECK(polygon.size() == region.usableCount());
        PixelOps::tintPolygon(face, polygon, qRgb(150, 60, 60));
        PixelOps::framePolygon(face, polygon,
                               qRgb(record.LipLineColor & 0xFF, (record.LipLineColor >> 8) & 0xFF,
                                    (record.LipLineColor >> 16) & 0xFF));
        const QImage mask = PixelOps::polygonMask(face.size(), polygon);
        FUZZ_CHECK(mask.size() == face.size() && mask.format() == QImage::Format_Grayscale8);
        FUZZ_CHECK(face.size() == QSize(228, 314) && face.format() == QImage::Format_RGB32);
    }
    return 0;
}
