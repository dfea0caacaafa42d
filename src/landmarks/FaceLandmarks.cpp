#include "FaceLandmarks.h"

#include "FaceFinderModule.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <type_traits>
#include <vector>

namespace {

enum State : int
{
    Idle,
    Loading,
    Ready,
    Failed
};

// An 8-bit grey picture, its rows packed one after the other.
struct GreyImage
{
    long width = 0;
    long height = 0;
    std::vector<unsigned char> pixels;

    void setSize(long rows, long columns)
    {
        height = rows;
        width = columns;
        pixels.assign(static_cast<size_t>(rows * columns), 0);
    }
    unsigned char* row(long r) { return pixels.data() + r * width; }
    const unsigned char* row(long r) const { return pixels.data() + r * width; }
    LumisageGreyPicture picture() const { return {pixels.data(), width, height, width}; }
};

// The grey values of `area` of an RGB32 picture, each output pixel the mean of a
// factor x factor block (the last partial blocks are dropped).
void toGrey(const QImage& picture, const QRect& area, int factor, GreyImage& grey)
{
    const int width = area.width() / factor;
    const int height = area.height() / factor;
    grey.setSize(height, width);
    std::vector<uint32_t> sums(static_cast<size_t>(width));
    const uint32_t blockArea = static_cast<uint32_t>(factor * factor);
    for (int row = 0; row < height; ++row) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            const auto* line = reinterpret_cast<const QRgb*>(
                                   picture.constScanLine(area.top() + row * factor + dy)) +
                               area.left();
            for (int column = 0; column < width; ++column) {
                uint32_t sum = 0;
                const QRgb* block = line + column * factor;
                for (int dx = 0; dx < factor; ++dx) {
                    const QRgb p = block[dx];
                    // Rec. 601 luma in fixed point, as dlib's own conversion weighs it.
                    sum += (qRed(p) * 77u + qGreen(p) * 150u + qBlue(p) * 29u) >> 8;
                }
                sums[static_cast<size_t>(column)] += sum;
            }
        }
        for (int column = 0; column < width; ++column)
            grey.row(row)[column] =
                static_cast<unsigned char>(sums[static_cast<size_t>(column)] / blockArea);
    }
}

// `in` enlarged `factor` times by bilinear interpolation, pixel centres kept in place: output
// pixel c samples input position (c + 0.5) / factor - 0.5.
void enlargeGrey(const GreyImage& in, int factor, GreyImage& out)
{
    const long width = in.width * factor;
    const long height = in.height * factor;
    out.setSize(height, width);
    auto source = [factor](long c, long size, long& low, int& weight) {
        // The position in 1/256ths of an input pixel.
        const long at = std::max(0L, ((2 * c + 1) * 256 / factor - 256) / 2);
        low = std::min(at >> 8, size - 1);
        weight = low + 1 < size ? static_cast<int>(at & 255) : 0;
    };
    // The columns' sources are the same on every row: worked out once.
    std::vector<long> x0s(static_cast<size_t>(width));
    std::vector<int> wxs(static_cast<size_t>(width));
    for (long column = 0; column < width; ++column)
        source(column, in.width, x0s[static_cast<size_t>(column)],
               wxs[static_cast<size_t>(column)]);
    for (long row = 0; row < height; ++row) {
        long y0;
        int wy;
        source(row, in.height, y0, wy);
        const long y1 = std::min(y0 + 1, in.height - 1);
        const unsigned char* line0 = in.row(y0);
        const unsigned char* line1 = in.row(y1);
        unsigned char* outLine = out.row(row);
        for (long column = 0; column < width; ++column) {
            const long x0 = x0s[static_cast<size_t>(column)];
            const int wx = wxs[static_cast<size_t>(column)];
            const long x1 = std::min(x0 + 1, in.width - 1);
            const int top = line0[x0] * (256 - wx) + line0[x1] * wx;
            const int bottom = line1[x0] * (256 - wx) + line1[x1] * wx;
            outLine[column] =
                static_cast<unsigned char>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
}

// The face finder module's functions, looked up when it is opened.
struct FinderFunctions
{
    decltype(&lumisage_facefinder_version) version = nullptr;
    decltype(&lumisage_facefinder_open) open = nullptr;
    decltype(&lumisage_facefinder_close) close = nullptr;
    decltype(&lumisage_facefinder_find_face) findFace = nullptr;
    decltype(&lumisage_facefinder_find_faces) findFaces = nullptr;
    decltype(&lumisage_facefinder_place_points) placePoints = nullptr;
};

// Opens the module at `path` and looks up its functions; the module stays loaded for the rest
// of the run (dlib's static objects are not made to be unloaded). Returns an empty text when
// it is ready, otherwise why it is not.
QString openFinderModule(const QString& path, FinderFunctions& functions)
{
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return FaceLandmarks::tr("The face finder module %1 cannot be loaded: %2")
            .arg(path, QString::fromLocal8Bit(dlerror()));
    const auto lookUp = [module](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(module, name));
        return function != nullptr;
    };
    if (!lookUp(functions.version, "lumisage_facefinder_version") ||
        functions.version() != LUMISAGE_FACEFINDER_VERSION ||
        !lookUp(functions.open, "lumisage_facefinder_open") ||
        !lookUp(functions.close, "lumisage_facefinder_close") ||
        !lookUp(functions.findFace, "lumisage_facefinder_find_face") ||
        !lookUp(functions.findFaces, "lumisage_facefinder_find_faces") ||
        !lookUp(functions.placePoints, "lumisage_facefinder_place_points")) {
        dlclose(module);
        functions = {};
        return FaceLandmarks::tr("The face finder module %1 does not belong to this Lumisage.")
            .arg(path);
    }
    return {};
}

} // namespace

struct FaceLandmarks::Model
{
    std::atomic<int> state{Idle};
    QString path;
    QString error; // written before state becomes Failed
    FinderFunctions functions;
    LumisageFaceFinder* finder = nullptr; // set before state becomes Ready
    std::mutex mutex; // the detector keeps scratch buffers: one search at a time
    QFuture<void> future;

    ~Model()
    {
        if (finder)
            functions.close(finder);
    }

    void loadNow()
    {
        if (!QFileInfo(path).isFile()) {
            error = FaceLandmarks::tr("The face landmark model %1 is missing (Debian package "
                                      "libdlib-data).")
                        .arg(path);
            state = Failed;
            return;
        }
        error = openFinderModule(FaceLandmarks::modulePath(), functions);
        if (!error.isEmpty()) {
            state = Failed;
            return;
        }
        char why[512] = {};
        finder = functions.open(QFile::encodeName(path).constData(), why, sizeof why);
        if (!finder) {
            error = FaceLandmarks::tr("The face landmark model %1 cannot be read: %2")
                        .arg(path, QString::fromLocal8Bit(why));
            state = Failed;
            return;
        }
        state = Ready;
    }
};

QString FaceLandmarks::modelPath()
{
    const QString overridden = qEnvironmentVariable("LUMISAGE_LANDMARK_MODEL");
    return overridden.isEmpty() ? QString::fromLatin1(kDefaultModelPath) : overridden;
}

namespace {
std::atomic<bool> g_programModuleOnly{false};
} // namespace

void FaceLandmarks::programModuleOnly()
{
    g_programModuleOnly = true;
}

bool FaceLandmarks::isProgramModuleOnly()
{
    return g_programModuleOnly;
}

QString FaceLandmarks::modulePath()
{
    const QString overridden = qEnvironmentVariable("LUMISAGE_FACEFINDER_MODULE");
    if (!overridden.isEmpty())
        return overridden;
    // The program's own folder, from the kernel's link to the running program file.
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    const QString folder =
        length > 0 ? QFileInfo(QFile::decodeName(QByteArray(program, length))).absolutePath()
                   : QString();
    const QString beside = folder + QLatin1Char('/') + QLatin1String(kModuleName);
#ifdef LUMISAGE_FACEFINDER_BUILT
    // Tests and benchmarks run from the build folder, away from the staged program: they take
    // the module the build made, which lies beside the staged program.
    if (!g_programModuleOnly && !QFileInfo::exists(beside) &&
        QFileInfo::exists(QStringLiteral(LUMISAGE_FACEFINDER_BUILT)))
        return QStringLiteral(LUMISAGE_FACEFINDER_BUILT);
#endif
    return beside;
}

FaceLandmarks::FaceLandmarks(QObject* parent) : QObject(parent), m_model(std::make_shared<Model>())
{
    m_model->path = modelPath();
}

// The worker holds its own reference to the model, so a load still running when this object
// goes finishes harmlessly on its own.
FaceLandmarks::~FaceLandmarks() = default;

void FaceLandmarks::load()
{
    int expected = Idle;
    if (!m_model->state.compare_exchange_strong(expected, Loading))
        return;
    std::shared_ptr<Model> model = m_model;
    m_model->future = QtConcurrent::run([model] { model->loadNow(); });
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher] {
        watcher->deleteLater();
        emit loaded(ready());
    });
    watcher->setFuture(m_model->future);
}

void FaceLandmarks::waitForLoaded()
{
    if (m_model->state != Idle)
        m_model->future.waitForFinished();
}

bool FaceLandmarks::ready() const
{
    return m_model->state == Ready;
}

bool FaceLandmarks::loading() const
{
    return m_model->state == Loading;
}

QString FaceLandmarks::reason() const
{
    switch (m_model->state.load()) {
    case Ready:
        return {};
    case Failed:
        return m_model->error;
    case Loading:
        return tr("The face landmark model is still loading.");
    default:
        return tr("The face landmark model is not loaded.");
    }
}

namespace {

QImage rgb32(const QImage& input)
{
    return (input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32)
               ? input
               : input.convertToFormat(QImage::Format_RGB32);
}

int detectionFactor(const QImage& picture)
{
    const int side = std::max(picture.width(), picture.height());
    return std::max(1, (side + FaceLandmarks::kDetectionSide - 1) / FaceLandmarks::kDetectionSide);
}

// The face box found on the searched picture, on the full picture.
QRect fullBox(const LumisageFaceBox& found, double scale)
{
    return QRect(static_cast<int>(std::floor(found.left * scale)),
                 static_cast<int>(std::floor(found.top * scale)),
                 static_cast<int>(std::ceil((found.right - found.left + 1) * scale)),
                 static_cast<int>(std::ceil((found.bottom - found.top + 1) * scale)));
}

// Places the 68 points of the face in `face` (full picture coordinates). The points are placed
// on a crop of the full picture around the face, reduced only as far as keeps the face some
// 400 pixels wide; a small face is enlarged to some 200 pixels first, which places its points
// closer than a whole pixel of the picture.
std::optional<FaceDetection> placePoints(const FinderFunctions& finder, LumisageFaceFinder* model,
                                         const QImage& picture, const QRect& face, double score)
{
    const QRect area =
        face.adjusted(-face.width() / 2, -face.height() / 2, face.width() / 2, face.height() / 2)
            .intersected(picture.rect());
    if (area.isEmpty())
        return std::nullopt;
    const int cropFactor = std::max(1, face.width() / 400);
    const int enlarge = std::clamp(
        (FaceLandmarks::kLandmarkFaceWidth + face.width() - 1) / std::max(1, face.width()), 1, 4);
    GreyImage crop;
    toGrey(picture, area, cropFactor, crop);
    if (enlarge > 1) {
        GreyImage small;
        std::swap(small, crop);
        enlargeGrey(small, enlarge, crop);
    }
    // Crop pixels per picture pixel, and the crop position of a picture position.
    const double zoom = static_cast<double>(enlarge) / cropFactor;
    const auto cropX = [&](int x) { return std::lround((x - area.left()) * zoom); };
    const auto cropY = [&](int y) { return std::lround((y - area.top()) * zoom); };
    const LumisageFaceBox box{cropX(face.left()), cropY(face.top()),
                              cropX(face.left() + face.width()), cropY(face.top() + face.height())};
    const LumisageGreyPicture cropped = crop.picture();
    long points[136];
    if (finder.placePoints(model, &cropped, &box, points) != 0)
        return std::nullopt;

    FaceDetection detection;
    detection.Face = face;
    detection.Score = score;
    for (int i = 0; i < 68; ++i) {
        // Pixel centres: crop pixel c covers picture positions (c .. c+1) / zoom.
        detection.Points[i] = QPointF(area.left() + (points[2 * i] + 0.5) / zoom - 0.5,
                                      area.top() + (points[2 * i + 1] + 0.5) / zoom - 0.5);
    }
    return detection;
}

} // namespace

std::optional<FaceDetection> FaceLandmarks::detect(const QImage& input) const
{
    if (!ready() || input.isNull())
        return std::nullopt;
    const QImage picture = rgb32(input);
    const int side = std::max(picture.width(), picture.height());
    const int factor = detectionFactor(picture);

    std::lock_guard lock(m_model->mutex);
    const FinderFunctions& finder = m_model->functions;
    GreyImage grey;
    toGrey(picture, picture.rect(), factor, grey);
    // A small picture is searched at double size too: the detector misses faces under ~80 px.
    double scale = factor;
    const LumisageGreyPicture searched = grey.picture();
    LumisageFaceBox found{};
    double score = 0;
    int result = finder.findFace(m_model->finder, &searched, 0, &found, &score);
    if (result == 0 && factor == 1 && side <= kDetectionSide / 2) {
        scale = 0.5;
        result = finder.findFace(m_model->finder, &searched, 1, &found, &score);
    }
    if (result != 1)
        return std::nullopt;
    return placePoints(finder, m_model->finder, picture, fullBox(found, scale), score);
}

std::vector<FaceDetection> FaceLandmarks::detectAll(const QImage& input) const
{
    std::vector<FaceDetection> faces;
    if (!ready() || input.isNull())
        return faces;
    const QImage picture = rgb32(input);
    const int side = std::max(picture.width(), picture.height());
    const int factor = detectionFactor(picture);

    std::lock_guard lock(m_model->mutex);
    const FinderFunctions& finder = m_model->functions;
    GreyImage grey;
    toGrey(picture, picture.rect(), factor, grey);
    double scale = factor;
    const LumisageGreyPicture searched = grey.picture();
    LumisageFaceBox found[kMaxFaces];
    double scores[kMaxFaces];
    int count = finder.findFaces(m_model->finder, &searched, 0, found, scores, kMaxFaces);
    if (count == 0 && factor == 1 && side <= kDetectionSide / 2) {
        scale = 0.5;
        count = finder.findFaces(m_model->finder, &searched, 1, found, scores, kMaxFaces);
    }
    for (int i = 0; i < count; ++i)
        if (auto face =
                placePoints(finder, m_model->finder, picture, fullBox(found[i], scale), scores[i]))
            faces.push_back(*face);
    return faces;
}
