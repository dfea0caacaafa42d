// Thumbnail view speed: filling it with 10,000 files must read nothing, and scrolling through
// them must keep the window thread free while the pictures are decoded elsewhere.
//
// Run with QT_QPA_PLATFORM=offscreen (or under a real display).

#include "ThumbnailView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

constexpr int kFiles = 10000;

// 10,000 hairstyle-sized JPEG files (600 x 826), a few different pictures written many times.
struct Folder
{
    QTemporaryDir dir;
    QStringList paths;

    Folder()
    {
        QList<QByteArray> pictures;
        for (int k = 0; k < 8; ++k) {
            QImage image(600, 826, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor::fromHsv(k * 45, 80, 240));
            painter.setBrush(QColor::fromHsv(k * 45, 200, 120));
            painter.drawEllipse(QRect(100, 80, 400, 600));
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 90);
            pictures.append(bytes);
        }
        paths.reserve(kFiles);
        for (int i = 0; i < kFiles; ++i) {
            const QString path =
                dir.filePath(QStringLiteral("%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(pictures.at(i % pictures.size()));
            paths.append(path);
        }
    }
};

Folder& folder()
{
    static Folder instance;
    return instance;
}

qint64 threadCpuNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The catalogue's shape: three columns of 48 x 66 cells in a 186 x 279 view.
std::unique_ptr<ThumbnailView> catalogue()
{
    auto view = std::make_unique<ThumbnailView>();
    view->setGridWidth(3);
    view->setThumbWidth(48);
    view->setThumbHeight(66);
    view->setHorizBorder(3);
    view->setVertBorder(3);
    view->setDrawHook([](QPainter& painter, int index, const QRect& cell) {
        painter.drawText(cell.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(index));
    });
    view->resize(186, 279);
    view->show();
    return view;
}

// Clearing and filling the view with 10,000 files, then drawing it once.
void BM_FillTenThousand(benchmark::State& state)
{
    const QStringList& paths = folder().paths;
    auto view = catalogue();
    for (auto _ : state) {
        view->clear();
        view->addFiles(paths);
        view->setSelectedIndex(0);
        view->viewport()->repaint();
    }
    view->waitForThumbnails();
    state.counters["files"] = view->count();
    state.counters["decodes_per_fill"] =
        benchmark::Counter(view->decodesStarted(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FillTenThousand)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Scrolling through the filled view one row per frame: the time the window thread spends on
// each frame, while the pictures scrolled into view are decoded on other threads.
void BM_ScrollFrame(benchmark::State& state)
{
    const QStringList& paths = folder().paths;
    auto view = catalogue();
    view->addFiles(paths);
    QScrollBar* bar = view->verticalScrollBar();
    const int step = state.range(0);
    // One frame first, so starting the font and the threads is not counted.
    view->viewport()->repaint();
    QList<qint64> times;
    qint64 worstCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNanoseconds();
        int next = bar->value() + step;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        view->viewport()->repaint();
        // Results that have arrived are taken in, as the event loop would between frames.
        QCoreApplication::processEvents();
        times.append(timer.nsecsElapsed());
        worstCpu = std::max(worstCpu, threadCpuNanoseconds() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    const auto percentile = [&](double p) {
        return times.isEmpty() ? 0.0 : times.at(qsizetype((times.size() - 1) * p)) / 1e6;
    };
    state.counters["p50_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = percentile(1.0);
    state.counters["over_16ms"] =
        double(std::count_if(times.begin(), times.end(), [](qint64 t) { return t > 16'000'000; }));
    // Time this thread itself ran in its slowest frame: on a loaded machine the wall-clock
    // figures include waiting for a core, this one does not.
    state.counters["max_cpu_ms"] = worstCpu / 1e6;
    state.counters["decodes_started"] = view->decodesStarted();
}
BENCHMARK(BM_ScrollFrame)->Arg(69)->Arg(279)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
