// Speed of the imaging library: every pixel operation on a 228 x 314 face picture, and decoding
// and resampling a 24-megapixel photograph. Times are wall-clock (the large pictures use every
// core). Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.
#include "ImageIO.h"
#include "PixelOps.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QPolygon>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a failed read
// shows only when the caller decodes the bytes.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The face: the portrait among the program's photographs, brought to the face view's size.
const QImage& face()
{
    // Built on the first call and kept for the whole run, so every benchmark starts from the same
    // pixels and the decoding falls outside the timed loops.
    static const QImage picture = [] {
        const ImageIO::DecodeResult r = ImageIO::decode(
            readBytes(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg")));
        if (!r.ok()) {
            std::fprintf(stderr, "face photograph: %s\n", qPrintable(r.error));
            // Ends the program here, since nearly every benchmark below needs this picture.
            std::exit(1);
        }
        return PixelOps::resample(r.image, QSize(228, 314), PixelOps::ResampleFilter::Lanczos3);
    }();
    return picture;
}

// A 6000 x 4000 JPEG at quality 90: LUMISAGE_BENCH_PHOTO names one, otherwise it is made from
// the astronaut photograph enlarged, with grain so that it compresses like a real photograph.
const QByteArray& photoJpeg()
{
    static const QByteArray bytes = [] {
        const QByteArray given = qgetenv("LUMISAGE_BENCH_PHOTO");
        if (!given.isEmpty())
            return readBytes(QString::fromLocal8Bit(given));
        const ImageIO::DecodeResult r = ImageIO::decode(
            readBytes(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/astronaut.png")));
        QImage big =
            PixelOps::resample(r.image, QSize(6000, 4000), PixelOps::ResampleFilter::BSpline);
        // The fixed seed gives the same grain on each run, so the JPEG made here stays comparable
        // between runs.
        QRandomGenerator random(42);
        for (int y = 0; y < big.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(big.scanLine(y));
            for (int x = 0; x < big.width(); ++x) {
                // bounded(17) yields 0 to 16, so the grain lies between -8 and 8. One value serves
                // all three channels of a pixel, which shifts its brightness rather than adding
                // coloured specks.
                const int grain = int(random.bounded(17)) - 8;
                // qRgb keeps only the low eight bits of a channel, so without the clamp 250 + 8 =
                // 258 would wrap round to 2 instead of stopping at 255.
                auto c = [grain](int v) { return std::clamp(v + grain, 0, 255); };
                line[x] = qRgb(c(qRed(line[x])), c(qGreen(line[x])), c(qBlue(line[x])));
            }
        }
        return ImageIO::encodeJpeg(big, 90);
    }();
    return bytes;
}

const QImage& photo()
{
    // Decoded once and shared by the 24-megapixel resample and rotate benchmarks. At four bytes a
    // pixel a 6000 x 4000 picture takes 96 MB, which stays allocated until the program ends.
    static const QImage picture = ImageIO::decode(photoJpeg()).image;
    return picture;
}

QPolygon eyePolygon()
{
    // An eye-sized outline of 40 points around (70, 130).
    QPolygon polygon;
    for (int i = 0; i < 40; ++i) {
        // Steps of 9 degrees: i = 0 gives (102, 130) and i = 10 gives (70, 144), so the outline
        // spans x 38 to 102 and y 116 to 144, well inside the face picture.
        const double t = 2 * M_PI * i / 40;
        polygon << QPoint(70 + int(std::lrint(32 * std::cos(t))),
                          130 + int(std::lrint(14 * std::sin(t))));
    }
    return polygon;
}

// Times an operation that changes its picture. The picture is not restored between iterations, so
// from the second one on op works on its own output.
template <typename Op> void inPlace(benchmark::State& state, Op op)
{
    QImage image = face();
    // The copy still shares its pixels with face(). Detaching now keeps that deep copy out of the
    // first timed iteration.
    image.detach();
    for (auto _ : state) {
        op(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Makes the report show pixels per second, at 228 x 314 = 71592 pixels an iteration.
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

void BM_Threshold(benchmark::State& s)
{
    inPlace(s, [](QImage& i) { PixelOps::threshold(i, 180); });
}
void BM_AddRgb(benchmark::State& s)
{
    inPlace(s, [](QImage& i) { PixelOps::addRgb(i, 60, 40, 20); });
}
void BM_TintPolygon(benchmark::State& s)
{
    // Built before the loop, so only the tinting is timed.
    const QPolygon eye = eyePolygon();
    inPlace(s, [&](QImage& i) { PixelOps::tintPolygon(i, eye, qRgb(80, 60, 40)); });
}
void BM_FramePolygon(benchmark::State& s)
{
    const QPolygon eye = eyePolygon();
    inPlace(s, [&](QImage& i) { PixelOps::framePolygon(i, eye, qRgb(255, 255, 0)); });
}
void BM_AddLightness(benchmark::State& s)
{
    inPlace(s, [](QImage& i) { PixelOps::addLightness(i, 0.2); });
}
void BM_Contrast(benchmark::State& s)
{
    inPlace(s, [](QImage& i) { PixelOps::contrast(i, 2.0); });
}
void BM_AirbrushDab(benchmark::State& s)
{
    inPlace(s, [](QImage& i) { PixelOps::airbrushDab(i, 114, 150, 15, qRgb(200, 80, 90), 1); });
}
void BM_DrawTransparent(benchmark::State& s)
{
    // The overlay is the thresholded face, prepared untimed. The colour handed to drawTransparent
    // is the overlay's own pixel at (5, 5), a point in the photograph's background.
    QImage overlay = face();
    PixelOps::threshold(overlay, 180);
    inPlace(s, [&](QImage& i) {
        PixelOps::drawTransparent(i, overlay, QPoint(0, 0), overlay.pixel(5, 5));
    });
}

// Times an operation that returns a new result and leaves the face alone. The result is also
// destroyed inside the loop, so freeing it is part of the time.
template <typename Op> void producing(benchmark::State& state, Op op)
{
    const QImage& image = face();
    for (auto _ : state) {
        auto result = op(image);
        benchmark::DoNotOptimize(result);
    }
    // Counts the pixels of the source face, not of the result: an enlargement to 342 x 471 is
    // still counted as 71592.
    state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

void BM_PolygonMask(benchmark::State& s)
{
    const QPolygon eye = eyePolygon();
    producing(s, [&](const QImage& i) { return PixelOps::polygonMask(i.size(), eye); });
}
void BM_ResampleLanczos3Enlarge(benchmark::State& s)
{
    producing(s, [](const QImage& i) {
        // One and a half times the face in each direction; the reduction below halves it to 114 x
        // 157.
        return PixelOps::resample(i, QSize(342, 471), PixelOps::ResampleFilter::Lanczos3);
    });
}
void BM_ResampleLanczos3Reduce(benchmark::State& s)
{
    producing(s, [](const QImage& i) {
        return PixelOps::resample(i, QSize(114, 157), PixelOps::ResampleFilter::Lanczos3);
    });
}
void BM_ResampleBSplinePreview(benchmark::State& s)
{
    producing(s, [](const QImage& i) {
        return PixelOps::resample(i, QSize(185, 254), PixelOps::ResampleFilter::BSpline);
    });
}
void BM_Rotate30Antialiased(benchmark::State& s)
{
    producing(s, [](const QImage& i) { return PixelOps::rotate(i, 30, true); });
}
// Differs from the benchmark above only in the last argument, so the two figures can be compared
// directly.
void BM_Rotate30WholePixels(benchmark::State& s)
{
    producing(s, [](const QImage& i) { return PixelOps::rotate(i, 30, false); });
}
void BM_Rotate90(benchmark::State& s)
{
    producing(s, [](const QImage& i) { return PixelOps::rotate(i, 90, true); });
}
void BM_FloodSelect(benchmark::State& s)
{
    // The photograph's plain background, the largest region of the face picture.
    producing(s, [](const QImage& i) { return PixelOps::floodSelect(i, QPoint(5, 5), 15); });
}
void BM_MaskToRegion(benchmark::State& s)
{
    // The selection is made once outside the loop, so its cost is not mixed with the conversion.
    // The lambda ignores the face it is given.
    const QImage mask = PixelOps::floodSelect(face(), QPoint(5, 5), 15);
    producing(s, [&](const QImage&) { return PixelOps::maskToRegion(mask); });
}
void BM_EncodeJpegFace(benchmark::State& s)
{
    producing(s, [](const QImage& i) { return ImageIO::encodeJpeg(i, 90); });
}
void BM_DecodeJpegFace(benchmark::State& s)
{
    // Encoded before timing, at quality 100 rather than the 90 of the encoding benchmark, so the
    // two do not handle the same JPEG.
    const QByteArray jpeg = ImageIO::encodeJpeg(face(), 100);
    producing(s, [&](const QImage&) { return ImageIO::decode(jpeg).image; });
}

void BM_DecodeJpeg24MP(benchmark::State& s)
{
    // The first call may have to build the photograph, so it must stay ahead of the loop.
    const QByteArray& jpeg = photoJpeg();
    for (auto _ : s) {
        QImage image = ImageIO::decode(jpeg).image;
        benchmark::DoNotOptimize(image.constBits());
    }
    // The rate is in compressed JPEG bytes, not decoded pixels, so it depends on the photograph
    // used.
    s.SetBytesProcessed(s.iterations() * jpeg.size());
}
void BM_ResampleLanczos3_24MP(benchmark::State& s)
{
    const QImage& image = photo();
    for (auto _ : s) {
        // A fifteenth of 6000 x 4000, with 266.7 rounded up to 267.
        QImage out = PixelOps::resample(image, QSize(400, 267), PixelOps::ResampleFilter::Lanczos3);
        benchmark::DoNotOptimize(out.constBits());
    }
}
void BM_ResampleBSpline_24MP(benchmark::State& s)
{
    const QImage& image = photo();
    for (auto _ : s) {
        QImage out = PixelOps::resample(image, QSize(400, 267), PixelOps::ResampleFilter::BSpline);
        benchmark::DoNotOptimize(out.constBits());
    }
}
void BM_Rotate30_24MP(benchmark::State& s)
{
    const QImage& image = photo();
    for (auto _ : s) {
        QImage out = PixelOps::rotate(image, 30, true);
        benchmark::DoNotOptimize(out.constBits());
    }
}

} // namespace

// Registration happens before main, but the benchmark bodies run later, when the application
// object exists. A new benchmark needs a line here or below to be run.
#define FACE(fn) BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->UseRealTime()
FACE(BM_Threshold);
FACE(BM_AddRgb);
FACE(BM_TintPolygon);
FACE(BM_FramePolygon);
FACE(BM_PolygonMask);
FACE(BM_AddLightness);
FACE(BM_Contrast);
FACE(BM_AirbrushDab);
FACE(BM_DrawTransparent);
FACE(BM_ResampleLanczos3Enlarge);
FACE(BM_ResampleLanczos3Reduce);
FACE(BM_ResampleBSplinePreview);
FACE(BM_Rotate30Antialiased);
FACE(BM_Rotate30WholePixels);
FACE(BM_Rotate90);
FACE(BM_FloodSelect);
FACE(BM_MaskToRegion);
FACE(BM_EncodeJpegFace);
FACE(BM_DecodeJpegFace);
// Each iteration is slow, so at least two seconds are asked for to gather more of them.
#define LARGE(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)
LARGE(BM_DecodeJpeg24MP);
LARGE(BM_ResampleLanczos3_24MP);
LARGE(BM_ResampleBSpline_24MP);
LARGE(BM_Rotate30_24MP);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; anything left, such as a mistyped flag, ends
    // the run before any measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
