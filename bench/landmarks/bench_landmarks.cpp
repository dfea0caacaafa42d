// Face and landmark finding on a model face and on a 24-megapixel photograph.
// Run from a Release build: bench_landmarks --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true (medians in the _median rows).
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "FaceRegions.h"
#include "ImageIO.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Made in main after the application object and released before it. The benchmarks use it without
// a null check, so they must run between those two points.
std::unique_ptr<FaceLandmarks> g_landmarks;

// Gives a null picture when the face file cannot be read, which callers test for. The region
// record read with it is not used.
QImage modelFace()
{
    TRegionRecord record{};
    QByteArray stream;
    if (!ReadFaceFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff"), record, stream))
        return {};
    return ImageIO::decode(stream).image.convertToFormat(QImage::Format_RGB32);
}

void runDetect(benchmark::State& state, const QImage& picture)
{
    // Tested ahead of the loop, so a missing picture or model skips this benchmark while the
    // others still run.
    if (picture.isNull() || !g_landmarks->ready()) {
        state.SkipWithError("no picture or no model");
        return;
    }
    for (auto _ : state) {
        auto found = g_landmarks->detect(picture);
        if (!found)
            state.SkipWithError("no face found");
        benchmark::DoNotOptimize(found);
    }
}

void BM_DetectModelFace(benchmark::State& state)
{
    // The library may call this function several times to settle the iteration count, so the
    // picture is loaded once and kept.
    static const QImage face = modelFace();
    runDetect(state, face);
}
BENCHMARK(BM_DetectModelFace)->Unit(benchmark::kMillisecond);

// What "Find eyes and lips" does after the search: the lip line fitted to the lip colour and the
// three regions drawn from the points.
void BM_ProposeRegionsModelFace(benchmark::State& state)
{
    static const QImage face = modelFace();
    // The search runs once, untimed, and every iteration then starts from the same points.
    const auto found = face.isNull() ? std::nullopt : g_landmarks->detect(face);
    if (!found) {
        state.SkipWithError("no face found");
        return;
    }
    for (auto _ : state) {
        const ProposedRegions regions = RegionsFromLandmarks(FitLipLine(face, found->Points));
        benchmark::DoNotOptimize(regions.Lips.data());
    }
}
BENCHMARK(BM_ProposeRegionsModelFace)->Unit(benchmark::kMicrosecond);

void BM_Detect24Megapixels(benchmark::State& state)
{
    static const QImage picture = [] {
        const QImage face = modelFace();
        QImage canvas(6000, 4000, QImage::Format_RGB32);
        canvas.fill(QColor(90, 110, 130));
        if (!face.isNull()) {
            // The painter's scope ends before the canvas is returned, so painting is finished by
            // then.
            QPainter painter(&canvas);
            // Eleven times the face's 228 x 314, reaching to (4308, 3754) and so wholly inside the
            // canvas.
            painter.drawImage(QRect(1800, 300, 2508, 3454), face);
        }
        return canvas;
    }();
    runDetect(state, picture);
}
BENCHMARK(BM_Detect24Megapixels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, whose constructor chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_landmarks = std::make_unique<FaceLandmarks>();
    g_landmarks->load();
    // Waiting here settles ready() before any benchmark asks for it.
    g_landmarks->waitForLoaded();
    if (!g_landmarks->ready())
        std::fprintf(stderr, "%s\n", qPrintable(g_landmarks->reason()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Released by hand because a global would otherwise outlive the application object.
    g_landmarks.reset();
    return 0;
}
