#pragma once

#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FormattingArea.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <vector>

// For the tools that make pictures from a photograph of a person: the photograph read, its
// faces found, and face `faceNumber` (1 the largest) placed on the installation's Oval head as
// the experts' Fit places it. On failure the reason goes to standard error and there is none.
// `faceCount` receives how many faces were found.
inline std::optional<PlacedFace> PlacePhotoFace(const QString& photoPath, int faceNumber,
                                                const QString& installDir, int* faceCount)
{
    FaceLandmarks landmarks;
    landmarks.load();
    QString error;
    const QImage photo = ReadPictureFile(photoPath, &error);
    if (photo.isNull()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(photoPath), qPrintable(error));
        return std::nullopt;
    }
    landmarks.waitForLoaded();
    if (!landmarks.ready()) {
        std::fprintf(stderr, "%s\n", qPrintable(landmarks.reason()));
        return std::nullopt;
    }
    const std::vector<FaceDetection> faces = landmarks.detectAll(photo);
    *faceCount = int(faces.size());
    if (faces.empty()) {
        std::fprintf(stderr, "%s: no face was found\n", qPrintable(photoPath));
        return std::nullopt;
    }
    if (faceNumber > int(faces.size())) {
        std::fprintf(stderr, "%s: there are only %d faces\n", qPrintable(photoPath),
                     int(faces.size()));
        return std::nullopt;
    }
    std::optional<PlacedFace> placed =
        PlaceFace(photo, faces[size_t(faceNumber - 1)].Points, ShapeFeatures(installDir, 1));
    if (!placed)
        std::fprintf(stderr, "%s: the face is too small to be fitted\n", qPrintable(photoPath));
    return placed;
}
