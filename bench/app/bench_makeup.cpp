// The make-up view's answer to the user: each step below changes the face and repaints the
// view, as a colour-box drag, a complexion step, a brush move or a pencil move does.
#include "ColorValue.h"
#include "FaceLandmarks.h"
#include "MakeupKit.h"
#include "TMakeup.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> g_dir;
QString g_face;

QString makeFace()
{
    QImage image(228, 314, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(150 + x / 5, 120 + y / 10, 100 + (x + y) / 12));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    // Eyes and lips as polygons of 16 points, like hand-drawn outlines.
    TRegionRecord record{};
    auto ellipse = [](TRegionPolygon& p, int cx, int cy, int rx, int ry) {
        p.Defined = 1;
        p.Count = 16;
        for (int i = 0; i < 16; ++i) {
            const double a = i * 2 * 3.14159265358979 / 16;
            p.Points[i] = {cx + int(rx * std::cos(a)), cy + int(ry * std::sin(a))};
        }
    };
    ellipse(record.Regions[0], 80, 130, 18, 9);
    ellipse(record.Regions[1], 148, 130, 18, 9);
    ellipse(record.Regions[2], 114, 225, 28, 12);
    g_dir = std::make_unique<QTemporaryDir>();
    const QString path = g_dir->filePath("Bench.mff");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(&record), sizeof record);
    f.write(png);
    return path;
}

std::unique_ptr<TMakeup> shownView()
{
    auto view = std::make_unique<TMakeup>();
    view->LoadFace(g_face);
    view->show();
    QApplication::processEvents();
    return view;
}

// Paints the view as a repaint does, into a window-sized surface.
void paint(TMakeup& view)
{
    static QImage surface;
    if (surface.size() != view.viewport()->size())
        surface = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.viewport()->render(&surface);
}

void BM_EyeColour(benchmark::State& state)
{
    auto view = shownView();
    int i = 0;
    for (auto _ : state) {
        view->ApplyMakeup(mkEyes, MakeColorValue(40 + (i++ % 150), 80, 120));
        paint(*view);
    }
}
BENCHMARK(BM_EyeColour)->Unit(benchmark::kMicrosecond);

void BM_Lipstick(benchmark::State& state)
{
    auto view = shownView();
    int i = 0;
    for (auto _ : state) {
        view->ApplyMakeup(mkLipstick, MakeColorValue(200, 20 + (i++ % 90), 60));
        paint(*view);
    }
}
BENCHMARK(BM_Lipstick)->Unit(benchmark::kMicrosecond);

void BM_ComplexionStep(benchmark::State& state)
{
    auto view = shownView();
    int p = -20;
    for (auto _ : state) {
        view->ChangeComplexion(p);
        paint(*view);
        p = p == 10 ? -20 : p + 1;
    }
}
BENCHMARK(BM_ComplexionStep)->Unit(benchmark::kMicrosecond);

void BM_AirbrushDab(benchmark::State& state)
{
    auto view = shownView();
    view->SetTool(mtAirbrush);
    view->SetBrushSize(15);
    view->SetMakeupColor(MakeColorValue(200, 120, 100));
    view->MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 100);
    int i = 0;
    for (auto _ : state) {
        view->MouseMove(Qt::NoModifier, 60 + (i % 100), 100 + (i / 100) % 100);
        ++i;
        paint(*view);
    }
}
BENCHMARK(BM_AirbrushDab)->Unit(benchmark::kMicrosecond);

void BM_PencilSegment(benchmark::State& state)
{
    auto view = shownView();
    view->SetTool(mtPencil);
    view->MouseDown(Qt::LeftButton, Qt::NoModifier, 100, 100);
    int i = 0;
    for (auto _ : state) {
        view->MouseMove(Qt::NoModifier, 20 + (i * 7) % 190, 20 + (i * 13) % 270);
        ++i;
        paint(*view);
    }
}
BENCHMARK(BM_PencilSegment)->Unit(benchmark::kMicrosecond);

// The repaint alone, for reading the figures above.
void BM_RepaintOnly(benchmark::State& state)
{
    auto view = shownView();
    for (auto _ : state)
        paint(*view);
    state.counters["picture_width"] = view->picture().width();
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMicrosecond);

// The make-up kit on the model face Vessa (228 x 314), its landmarks found once at start.
QString g_modelFace;
FacePoints g_points{};
bool g_kitReady = false;

std::unique_ptr<TMakeup> modelFaceView()
{
    auto view = std::make_unique<TMakeup>();
    view->LoadFace(g_modelFace);
    view->show();
    QApplication::processEvents();
    return view;
}

KitStepSettings kitStep(int step, int i = 0)
{
    KitStepSettings s;
    s.Step = KitStep(step);
    s.Colour = MakeColorValue(200 - i % 100, 90, 100 + i % 50);
    s.Intensity = 50;
    s.LinerWidth = 3;
    s.LinerWing = true;
    return s;
}

const char* const kStepNames[kKitStepCount] = {"blush",      "eyeshadow", "eyeliner",  "brows",
                                               "teeth",      "lipstick",  "lip liner", "eye colour",
                                               "foundation", "mascara",   "contour",   "highlight"};

// Working out a step's area, as its first use on a face does.
void BM_KitArea(benchmark::State& state)
{
    if (!g_kitReady)
        return state.SkipWithError("no landmarks: model or model face missing");
    auto view = modelFaceView();
    const QImage picture = view->picture();
    const KitStepSettings settings = kitStep(int(state.range(0)));
    for (auto _ : state) {
        const MakeupKit kit(g_points, picture.size());
        benchmark::DoNotOptimize(kit.area(settings, picture).constBits());
    }
    state.SetLabel(kStepNames[state.range(0)]);
}
BENCHMARK(BM_KitArea)->DenseRange(0, kKitStepCount - 1)->Unit(benchmark::kMicrosecond);

// The step alone with its area ready, as a slider moves: the picture comes back from the face
// as it was and the step is laid on it.
void BM_KitApply(benchmark::State& state)
{
    if (!g_kitReady)
        return state.SkipWithError("no landmarks: model or model face missing");
    auto view = modelFaceView();
    const QImage base = view->picture();
    const MakeupKit kit(g_points, base.size());
    QImage work = base.copy();
    kit.apply(work, kitStep(int(state.range(0))));
    int i = 0;
    for (auto _ : state) {
        std::memcpy(work.bits(), base.constBits(), size_t(base.sizeInBytes()));
        kit.apply(work, kitStep(int(state.range(0)), i++));
    }
    state.SetLabel(kStepNames[state.range(0)]);
}
BENCHMARK(BM_KitApply)->DenseRange(0, kKitStepCount - 1)->Unit(benchmark::kMicrosecond);

// The step with its area ready and the view repainted, as the user sees it while the slider
// moves: the view's own path, from the face before the step (the undo copy) each time.
void BM_KitStepRepaint(benchmark::State& state)
{
    if (!g_kitReady)
        return state.SkipWithError("no landmarks: model or model face missing");
    auto view = modelFaceView();
    const MakeupKit kit(g_points, view->picture().size());
    view->BeginKitStep();
    view->ApplyKitStep(kit, kitStep(int(state.range(0))));
    int i = 0;
    for (auto _ : state) {
        view->ApplyKitStep(kit, kitStep(int(state.range(0)), i++));
        paint(*view);
    }
    state.SetLabel(kStepNames[state.range(0)]);
}
BENCHMARK(BM_KitStepRepaint)->DenseRange(0, kKitStepCount - 1)->Unit(benchmark::kMicrosecond);

// A whole look in one click, with the repaint.
void BM_KitLookRepaint(benchmark::State& state)
{
    if (!g_kitReady)
        return state.SkipWithError("no landmarks: model or model face missing");
    auto view = modelFaceView();
    const QImage base = view->picture().copy();
    const MakeupKit kit(g_points, base.size());
    const KitLook& look = KitLooks().at(state.range(0));
    kit.apply(view->picture(), look);
    for (auto _ : state) {
        QImage& picture = view->picture();
        std::memcpy(picture.bits(), base.constBits(), size_t(base.sizeInBytes()));
        kit.apply(picture, look);
        view->pictureChanged();
        paint(*view);
    }
    state.SetLabel(look.Name.toStdString());
}
BENCHMARK(BM_KitLookRepaint)
    ->DenseRange(0, int(KitLooks().size()) - 1)
    ->Unit(benchmark::kMicrosecond);

// Finds the model face's landmarks once; the kit's benchmarks skip when they cannot be had.
void findLandmarks()
{
    g_modelFace = QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff");
    if (!QFile::exists(g_modelFace))
        return;
    FaceLandmarks landmarks;
    landmarks.load();
    landmarks.waitForLoaded();
    auto view = modelFaceView();
    const std::optional<FaceDetection> found = landmarks.detect(view->picture());
    if (!found)
        return;
    g_points = found->Points;
    g_kitReady = true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    g_face = makeFace();
    findLandmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir.reset();
    return 0;
}
