#pragma once

#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FormattingArea.h"

#include <QString>
#include <QStringList>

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

// The options both tools' "make PHOTO OUT [--face N] [--shapes DIR] [--sheet PNG]" take, with
// `flags` naming the tool's own switches without a value (set in `flagsGiven`). False on a
// malformed or unknown option or when there are not exactly two files.
struct PhotoMakeOptions
{
    int faceNumber = 1;
    QString installDir; // the installation whose Shapes folder to use
    QString sheetPath;
    QStringList files; // the photograph and the picture to write
    QStringList flagsGiven;
};

inline bool ParsePhotoMakeOptions(QStringList args, const QStringList& flags,
                                  PhotoMakeOptions& options)
{
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (flags.contains(arg)) {
            options.flagsGiven << arg;
        } else if (arg == QLatin1String("--face") && !args.isEmpty()) {
            bool ok = false;
            options.faceNumber = args.takeFirst().toInt(&ok);
            if (!ok || options.faceNumber < 1)
                return false;
        } else if (arg == QLatin1String("--shapes") && !args.isEmpty()) {
            options.installDir = args.takeFirst();
        } else if (arg == QLatin1String("--sheet") && !args.isEmpty()) {
            options.sheetPath = args.takeFirst();
        } else if (arg.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            options.files << arg;
        }
    }
    return options.files.size() == 2;
}
