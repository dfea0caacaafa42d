#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The 68 points of a face in picture coordinates, in the usual order: jaw 0-16, brows 17-26,
// nose 27-35, eyes 36-47 (36-41 the eye on the left of the picture), lips 48-67.
using FacePoints = std::array<QPointF, 68>;

struct FaceDetection
{
    QRect Face;        // the detected face box, picture coordinates
    double Score = 0;  // the detector's confidence
    FacePoints Points; // picture coordinates
};

// Finds a frontal face and its landmarks. The model (about 100 MB) loads once, on a worker
// thread, when load() is first called, and with it the face finder module that holds dlib;
// until it is ready detect() finds nothing.
class FaceLandmarks : public QObject
{
    Q_OBJECT
public:
    // Where the Debian package installs the 68-point model.
    static constexpr const char* kDefaultModelPath =
        "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
    // The model path: LUMISAGE_LANDMARK_MODEL when set, otherwise the default.
    static QString modelPath();
    // The file name of the face finder module, installed beside the program file.
    static constexpr const char* kModuleName = "LumisageFaceFinder.so";
    // The face finder module: LUMISAGE_FACEFINDER_MODULE when set, otherwise the one beside the
    // program file, or, where there is none and the program has not said it must be there
    // (programModuleOnly), the one this build made.
    static QString modulePath();
    // For the installed program: the module is the one beside the program file, never the one
    // in the folder it was built in, which may be gone or another's. Called before any load.
    static void programModuleOnly();
    // Whether programModuleOnly() was called: the program's other modules follow the same rule.
    static bool isProgramModuleOnly();

    explicit FaceLandmarks(QObject* parent = nullptr);
    ~FaceLandmarks() override;

    // Starts loading the model off the calling thread; does nothing when already started.
    void load();
    // Blocks until a started load has finished (benchmarks, tests, the end of the program).
    void waitForLoaded();
    bool ready() const;
    bool loading() const;
    // Why the landmarks are not available: empty when ready.
    QString reason() const;

    // The largest frontal face of the picture (the best-scoring one among faces that overlap
    // it) with its 68 points, or nothing when there is no face or the model is not ready.
    // Large pictures are searched at a reduced size; the points are placed on the full picture.
    std::optional<FaceDetection> detect(const QImage& picture) const;
    // Every frontal face of the picture (at most kMaxFaces), the largest first, faces that
    // overlap a larger one left out, each with its 68 points.
    std::vector<FaceDetection> detectAll(const QImage& picture) const;
    static constexpr int kMaxFaces = 16;

    // The longest side a picture is searched at; larger ones are reduced first.
    static constexpr int kDetectionSide = 800;
    // Faces narrower than this are enlarged (up to four times) before their points are placed.
    static constexpr int kLandmarkFaceWidth = 200;

signals:
    // Emitted on the object's thread when loading has finished, successfully or not.
    void loaded(bool ok);

private:
    struct Model;
    std::shared_ptr<Model> m_model;
};
