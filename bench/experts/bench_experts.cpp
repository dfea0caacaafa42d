// The face expert on a 24-megapixel photograph: opening it (decode and placing it under the
// shape template) and carving it (Lanczos3 resample to the frame's size, cut-out, mask), the
// way a user does it: open, halve four times, carve. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_experts --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
// "bench_experts --make-photo FILE" writes the photograph used and exits, so that other tools
// can be timed on the very same file (see compare.sh). "bench_experts --open-and-carve FILE"
// does the user's steps once on FILE and prints the milliseconds of opening (decode, place,
// first paint) and of carving, for timing side by side with other programs and for measuring
// the peak memory with /usr/bin/time -v. "bench_experts --open-fit-and-keep FILE" does the same
// for Keep the photo: open, Fit the face automatically, Keep the photo, and
// "bench_experts --open-and-cut-hair FILE" for the hairstyle expert's Cut out the hair.
//
// Carve and Keep the photo are timed side by side, each alone (after the four halvings) and
// after a fit of the face on the full photograph, the landmark model loaded beforehand.
#include "AppContext.h"
#include "FaceLandmarks.h"
#include "FormattingArea.h"
#include "ImageIO.h"
#include "PictureControl.h"
#include "PixelOps.h"
#include "TFormAddHair.h"
#include "TFormFaceExpert.h"
#include "TMakeup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 6000 x 4000 JPEG at quality 90 made from the portrait among the program's photographs,
// enlarged, with grain so that it compresses like a real photograph. LUMISAGE_BENCH_PHOTO
// names another file to use instead.
QByteArray makePhotoJpeg()
{
    const ImageIO::DecodeResult r = ImageIO::decode(
        readBytes(QStringLiteral(LUMISAGE_SOURCE_DIR "/data/photos/grace_hopper.jpg")));
    if (!r.ok()) {
        std::fprintf(stderr, "photograph: %s\n", qPrintable(r.error));
        std::exit(1);
    }
    // The portrait keeps its proportions, so the face is one the landmarks find; the frame is
    // widened with the portrait's own edge columns, as a backdrop would go on.
    const QImage tall =
        PixelOps::resample(r.image, QSize(r.image.width() * 4000 / r.image.height(), 4000),
                           PixelOps::ResampleFilter::BSpline);
    QImage big(6000, 4000, QImage::Format_RGB32);
    const int left = (6000 - tall.width()) / 2;
    for (int y = 0; y < big.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(tall.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x)
            line[x] = from[std::clamp(x - left, 0, tall.width() - 1)];
    }
    QRandomGenerator random(42);
    for (int y = 0; y < big.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x) {
            const int grain = int(random.bounded(17)) - 8;
            auto c = [grain](int v) { return std::clamp(v + grain, 0, 255); };
            line[x] = qRgb(c(qRed(line[x])), c(qGreen(line[x])), c(qBlue(line[x])));
        }
    }
    return ImageIO::encodeJpeg(big, 90);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Opening as the user sees it: the photograph read and placed, and the window painted.
bool openAndPaint(TFormFaceExpert& expert, const QString& path)
{
    if (!expert.OpenPhotograph(path))
        return false;
    QApplication::processEvents();
    return true;
}

struct Setup
{
    QTemporaryDir dir;
    QString installDir;
    QString photoPath;
    AppContext context;
    FaceLandmarks landmarks;
    std::unique_ptr<TFormFaceExpert> expert;
    std::unique_ptr<TFormAddHair> hairExpert;

    Setup()
    {
        installDir = dir.filePath(QStringLiteral("Lumisage")) + QDir::separator();
        QDir().mkpath(installDir + QStringLiteral("Shapes"));
        // An oval template and mask of the face picture's size.
        QImage shape(228, 314, QImage::Format_RGB32);
        shape.fill(Qt::white);
        QImage mask(228, 314, QImage::Format_RGB32);
        mask.fill(qRgb(128, 128, 128));
        for (int y = 0; y < 314; ++y)
            for (int x = 0; x < 228; ++x) {
                const double dx = (x - 114) / 100.0;
                const double dy = (y - 150) / 140.0;
                if (dx * dx + dy * dy <= 1.0 || y > 290)
                    mask.setPixel(x, y, qRgb(255, 255, 255));
            }
        shape.save(installDir + QStringLiteral("Shapes/ShapeOval.bmp"), "BMP");
        mask.save(installDir + QStringLiteral("Shapes/MaskGrayOval.bmp"), "BMP");

        photoPath = dir.filePath(QStringLiteral("photo.jpg"));
        const QByteArray given = qgetenv("LUMISAGE_BENCH_PHOTO");
        if (!given.isEmpty()) {
            photoPath = QString::fromLocal8Bit(given);
        } else {
            QFile file(photoPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(makePhotoJpeg()) <= 0)
                std::exit(1);
        }
        context.installDir = installDir;
        expert = std::make_unique<TFormFaceExpert>(context);
        expert->setLandmarks(&landmarks);
        expert->PrepareFace(QImage());
        expert->show();
        hairExpert = std::make_unique<TFormAddHair>(context);
        hairExpert->setLandmarks(&landmarks);
        landmarks.waitForLoaded();
        expert->UpdateFitFaceButton();
    }

    // The photograph opened in the hairstyle expert, as its Open button does.
    bool openInHairExpert()
    {
        QString error;
        if (!hairExpert->Panel2->openPhoto(photoPath, &error)) {
            std::fprintf(stderr, "hairstyle expert: %s\n", qPrintable(error));
            return false;
        }
        QApplication::processEvents();
        return true;
    }
};

// Made on first use and destroyed before the application object, as widgets must be.
std::unique_ptr<Setup> g_setup;

Setup& setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_OpenPhotograph(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!openAndPaint(*s.expert, s.photoPath))
            state.SkipWithError("cannot open the photograph");
        benchmark::DoNotOptimize(s.expert->ImageFace->picture().constBits());
    }
    state.SetLabel(QStringLiteral("%1 x %2")
                       .arg(s.expert->ImageFace->picture().width())
                       .arg(s.expert->ImageFace->picture().height())
                       .toStdString());
}

void BM_OpenAndCarve(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!openAndPaint(*s.expert, s.photoPath))
            state.SkipWithError("cannot open the photograph");
        for (int i = 0; i < 4; ++i)
            s.expert->bZoomInClick(); // 6000 -> 375 pixels wide
        s.expert->tbCarveAutoClick();
        benchmark::DoNotOptimize(s.expert->Makeup1->picture().constBits());
    }
    state.SetLabel(QStringLiteral("carved from %1 x %2")
                       .arg(s.expert->ImageFace->width())
                       .arg(s.expert->ImageFace->height())
                       .toStdString());
}

void BM_CarveOnly(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.expert->OpenPhotograph(s.photoPath);
        for (int i = 0; i < 4; ++i)
            s.expert->bZoomInClick();
        state.ResumeTiming();
        s.expert->tbCarveAutoClick();
        benchmark::DoNotOptimize(s.expert->Makeup1->picture().constBits());
    }
}

void BM_KeepPhotoOnly(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.expert->OpenPhotograph(s.photoPath);
        for (int i = 0; i < 4; ++i)
            s.expert->bZoomInClick();
        state.ResumeTiming();
        s.expert->bKeepPhotoClick();
        benchmark::DoNotOptimize(s.expert->Makeup1->picture().constBits());
    }
}

// Fit the face automatically on the full photograph, then the carve or the kept photograph:
// what a user waits for after opening.
template <bool Keep> void BM_FitThen(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.landmarks.ready()) {
        state.SkipWithError("the face landmark model is not installed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.expert->OpenPhotograph(s.photoPath);
        state.ResumeTiming();
        if (!s.expert->bFitFaceClick())
            state.SkipWithError("no face fitted");
        if (Keep)
            s.expert->bKeepPhotoClick();
        else
            s.expert->tbCarveAutoClick();
        benchmark::DoNotOptimize(s.expert->Makeup1->picture().constBits());
    }
}
void BM_FitThenCarve(benchmark::State& state)
{
    BM_FitThen<false>(state);
}
void BM_FitThenKeepPhoto(benchmark::State& state)
{
    BM_FitThen<true>(state);
}

// Cut out the hair on the full photograph: the face found, placed on the Oval head, the hair
// segmented and cut out. The photograph is opened again, untimed, before each run.
void BM_CutOutHair(benchmark::State& state)
{
    Setup& s = setup();
    s.hairExpert->show();
    for (auto _ : state) {
        state.PauseTiming();
        const bool opened = s.openInHairExpert();
        state.ResumeTiming();
        if (!opened || !s.hairExpert->bCutOutHairClick())
            state.SkipWithError("no hair was cut out");
    }
}

BENCHMARK(BM_OpenPhotograph)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndCarve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CarveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeepPhotoOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitThenCarve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FitThenKeepPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CutOutHair)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-photo") == 0) {
        QCoreApplication app(argc, argv);
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::WriteOnly) || file.write(makePhotoJpeg()) <= 0)
            return 1;
        return 0;
    }
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open-and-carve") == 0) {
        qputenv("LUMISAGE_BENCH_PHOTO", argv[2]);
        Setup& s = setup();
        QApplication::processEvents(); // the window's own first paint
        PaintCounter counter;
        s.expert->ImageFace->installEventFilter(&counter);
        QElapsedTimer timer;
        timer.start();
        if (!s.expert->OpenPhotograph(s.photoPath))
            return 1;
        const double read = timer.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        const double open = timer.nsecsElapsed() / 1e6;
        timer.restart();
        for (int i = 0; i < 4; ++i)
            s.expert->bZoomInClick();
        s.expert->tbCarveAutoClick();
        const double carve = timer.nsecsElapsed() / 1e6;
        if (counter.paints == 0 || s.expert->Makeup1->picture().isNull())
            return 1;
        std::printf("open %.1f ms (read and place %.1f, first paint %.1f), carve %.1f ms\n", open,
                    read, open - read, carve);
        g_setup.reset();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--open-fit-and-keep") == 0) {
        qputenv("LUMISAGE_BENCH_PHOTO", argv[2]);
        Setup& s = setup();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        if (!s.expert->OpenPhotograph(s.photoPath))
            return 1;
        QApplication::processEvents();
        const double open = timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (!s.expert->bFitFaceClick())
            return 1;
        const double fit = timer.nsecsElapsed() / 1e6;
        timer.restart();
        s.expert->bKeepPhotoClick();
        const double keep = timer.nsecsElapsed() / 1e6;
        if (!s.expert->Carved)
            return 1;
        std::printf("open %.1f ms, fit %.1f ms, keep the photo %.1f ms\n", open, fit, keep);
        g_setup.reset();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--open-and-cut-hair") == 0) {
        qputenv("LUMISAGE_BENCH_PHOTO", argv[2]);
        Setup& s = setup();
        s.hairExpert->show();
        QElapsedTimer timer;
        timer.start();
        if (!s.openInHairExpert())
            return 1;
        const double open = timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (!s.hairExpert->bCutOutHairClick())
            return 1;
        const double cut = timer.nsecsElapsed() / 1e6;
        std::printf("open %.1f ms, cut out the hair %.1f ms\n", open, cut);
        g_setup.reset();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
