// The hair over the face answering the user: a frame-button step or a retint with the repaint
// that follows, in the classic look (argument 0) and as natural hair (argument 1), side by
// side. A held frame button steps every 100 ms, so a step must stay far inside that.
#include "FaceFile.h"
#include "HairOverlay.h"
#include "TFrameBox.h"
#include "TMakeup.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kFace = QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/Vessa.eff");
const QString kHair = QStringLiteral(LUMISAGE_STAGE_DIR "/Medium/000.jpg");

struct Scene
{
    std::unique_ptr<TMakeup> view = std::make_unique<TMakeup>();
    HairOverlay overlay;
    QImage surface;

    explicit Scene(bool natural)
    {
        view->LoadFace(kFace);
        view->resize(232, 318);
        overlay.AttachFaceView(view.get());
        overlay.SetFacePicture(view->picture());
        overlay.SetNatural(natural);
        overlay.LoadHairstyle(kHair);
        overlay.ResetHairRect();
        view->show();
        QApplication::processEvents();
        surface = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        paint();
    }
    // Paints the view with the hair over it, as a repaint does.
    void paint() { view->viewport()->render(&surface); }
};

bool haveData(benchmark::State& state)
{
    if (QFile::exists(kFace) && QFile::exists(kHair))
        return true;
    state.SkipWithError("the staged model face or hairstyle is missing");
    return false;
}

void BM_FrameStep(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Scene scene(state.range(0) != 0);
    int i = 0;
    for (auto _ : state) {
        // Wider and back, so the hair stays where it is over the run.
        const int step = (i++ % 2) ? -1 : 1;
        scene.overlay.FrameBoxHair->Stretch(step, step);
        scene.paint();
    }
    state.SetLabel(state.range(0) ? "natural" : "classic");
}
BENCHMARK(BM_FrameStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Retint(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Scene scene(state.range(0) != 0);
    int i = 0;
    for (auto _ : state) {
        const int v = i++ % 200;
        scene.overlay.ApplyTint(HairTint{quint8(20 + v / 2), quint8(30 + v / 3), quint8(40 + v)});
        scene.paint();
    }
    state.SetLabel(state.range(0) ? "natural" : "classic");
}
BENCHMARK(BM_Retint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Loading another hairstyle (a catalogue click), for reading the figures above.
void BM_LoadHairstyle(benchmark::State& state)
{
    if (!haveData(state))
        return;
    Scene scene(state.range(0) != 0);
    for (auto _ : state) {
        scene.overlay.LoadHairstyle(kHair);
        scene.paint();
    }
    state.SetLabel(state.range(0) ? "natural" : "classic");
}
BENCHMARK(BM_LoadHairstyle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
