#include "FaceLandmarks.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/image_transforms/interpolation.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

enum State : int
{
    Idle,
    Loading,
    Ready,
    Failed
};

using GreyImage = dlib::array2d<unsigned char>;

// The grey values of `area` of an RGB32 picture, each output pixel the mean of a
// factor x factor block (the last partial blocks are dropped).
void toGrey(const QImage& picture, const QRect& area, int factor, GreyImage& grey)
{
    const int width = area.width() / factor;
    const int height = area.height() / factor;
    grey.set_size(height, width);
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
            grey[row][column] =
                static_cast<unsigned char>(sums[static_cast<size_t>(column)] / blockArea);
    }
}

// `in` enlarged `factor` times by bilinear interpolation, pixel centres kept in place: output
// pixel c samples input position (c + 0.5) / factor - 0.5.
void enlargeGrey(const GreyImage& in, int factor, GreyImage& out)
{
    const long width = in.nc() * factor;
    const long height = in.nr() * factor;
    out.set_size(height, width);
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
        source(column, in.nc(), x0s[static_cast<size_t>(column)], wxs[static_cast<size_t>(column)]);
    for (long row = 0; row < height; ++row) {
        long y0;
        int wy;
        source(row, in.nr(), y0, wy);
        const long y1 = std::min(y0 + 1, in.nr() - 1);
        for (long column = 0; column < width; ++column) {
            const long x0 = x0s[static_cast<size_t>(column)];
            const int wx = wxs[static_cast<size_t>(column)];
            const long x1 = std::min(x0 + 1, in.nc() - 1);
            const int top = in[y0][x0] * (256 - wx) + in[y0][x1] * wx;
            const int bottom = in[y1][x0] * (256 - wx) + in[y1][x1] * wx;
            out[row][column] =
                static_cast<unsigned char>((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }
}

double overlap(const dlib::rectangle& a, const dlib::rectangle& b)
{
    const double common = static_cast<double>(a.intersect(b).area());
    const double all = static_cast<double>(a.area() + b.area()) - common;
    return all > 0 ? common / all : 0;
}

} // namespace

struct FaceLandmarks::Model
{
    std::atomic<int> state{Idle};
    QString path;
    QString error; // written before state becomes Failed
    dlib::frontal_face_detector detector;
    dlib::shape_predictor predictor;
    std::mutex mutex; // the detector keeps scratch buffers: one search at a time
    QFuture<void> future;

    void loadNow()
    {
        if (!QFileInfo(path).isFile()) {
            error = FaceLandmarks::tr("The face landmark model %1 is missing (Debian package "
                                      "libdlib-data).")
                        .arg(path);
            state = Failed;
            return;
        }
        try {
            detector = dlib::get_frontal_face_detector();
            dlib::deserialize(QFile::encodeName(path).toStdString()) >> predictor;
            if (predictor.num_parts() != 68)
                throw dlib::error("not a 68-point model");
            state = Ready;
        } catch (const std::exception& e) {
            error = FaceLandmarks::tr("The face landmark model %1 cannot be read: %2")
                        .arg(path, QString::fromLocal8Bit(e.what()));
            state = Failed;
        }
    }
};

QString FaceLandmarks::modelPath()
{
    const QString overridden = qEnvironmentVariable("LUMISAGE_LANDMARK_MODEL");
    return overridden.isEmpty() ? QString::fromLatin1(kDefaultModelPath) : overridden;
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

std::optional<FaceDetection> FaceLandmarks::detect(const QImage& input) const
{
    if (!ready() || input.isNull())
        return std::nullopt;
    const QImage picture =
        (input.format() == QImage::Format_RGB32 || input.format() == QImage::Format_ARGB32)
            ? input
            : input.convertToFormat(QImage::Format_RGB32);
    const int side = std::max(picture.width(), picture.height());
    const int factor = std::max(1, (side + kDetectionSide - 1) / kDetectionSide);

    std::lock_guard lock(m_model->mutex);
    GreyImage grey;
    toGrey(picture, picture.rect(), factor, grey);
    // A small picture is searched at double size too: the detector misses faces under ~80 px.
    double scale = factor;
    std::vector<dlib::rect_detection> found;
    m_model->detector(grey, found, 0.0);
    if (found.empty() && factor == 1 && side <= kDetectionSide / 2) {
        dlib::pyramid_up(grey);
        scale = 0.5;
        m_model->detector(grey, found, 0.0);
    }
    if (found.empty())
        return std::nullopt;

    auto best = std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.rect.area() < b.rect.area();
    });
    const dlib::rectangle largest = best->rect;
    for (auto it = found.begin(); it != found.end(); ++it)
        if (overlap(it->rect, largest) > 0.3 &&
            it->detection_confidence > best->detection_confidence)
            best = it;

    // The face box on the full picture.
    const QRect face(static_cast<int>(std::floor(best->rect.left() * scale)),
                     static_cast<int>(std::floor(best->rect.top() * scale)),
                     static_cast<int>(std::ceil(best->rect.width() * scale)),
                     static_cast<int>(std::ceil(best->rect.height() * scale)));

    // The points are placed on a crop of the full picture around the face, reduced only as
    // far as keeps the face some 400 pixels wide; a small face is enlarged to some 200 pixels
    // first, which places its points closer than a whole pixel of the picture.
    const QRect area =
        face.adjusted(-face.width() / 2, -face.height() / 2, face.width() / 2, face.height() / 2)
            .intersected(picture.rect());
    const int cropFactor = std::max(1, face.width() / 400);
    const int enlarge =
        std::clamp((kLandmarkFaceWidth + face.width() - 1) / std::max(1, face.width()), 1, 4);
    GreyImage crop;
    toGrey(picture, area, cropFactor, crop);
    if (enlarge > 1) {
        GreyImage small;
        dlib::swap(small, crop);
        enlargeGrey(small, enlarge, crop);
    }
    // Crop pixels per picture pixel, and the crop position of a picture position.
    const double zoom = static_cast<double>(enlarge) / cropFactor;
    auto toCrop = [&](int x, int y) {
        return dlib::point(static_cast<long>(std::lround((x - area.left()) * zoom)),
                           static_cast<long>(std::lround((y - area.top()) * zoom)));
    };
    const dlib::rectangle box(toCrop(face.left(), face.top()),
                              toCrop(face.left() + face.width(), face.top() + face.height()));
    const dlib::full_object_detection shape = m_model->predictor(crop, box);

    FaceDetection detection;
    detection.Face = face;
    detection.Score = best->detection_confidence;
    for (unsigned long i = 0; i < 68; ++i) {
        const dlib::point p = shape.part(i);
        // Pixel centres: crop pixel c covers picture positions (c .. c+1) / zoom.
        detection.Points[i] = QPointF(area.left() + (p.x() + 0.5) / zoom - 0.5,
                                      area.top() + (p.y() + 0.5) / zoom - 0.5);
    }
    return detection;
}
