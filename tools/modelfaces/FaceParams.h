#pragma once

#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QString>

// The parameter file: "key = numbers" lines, "#" starts a comment.
struct FaceParams
{
    QString photo;
    QPolygonF photoEyes;   // eye centres in the photograph, left of the picture first
    double zoom = 1.0;     // extra scale about the eyes
    QPointF shift;         // extra move, picture pixels
    QPolygonF skinTop;     // the top of the bare skin on the forehead, left to right
    double sampleLeft = 0; // the columns whose skin colour the painted forehead takes
    double sampleRight = 1e9;
    int sampleRowFirst = 2; // the rows below skinTop the skin colour is taken from
    int sampleRowLast = 5;
    QList<QPolygonF> erase;
    QPolygonF foreheadSkin;  // photographed forehead skin below the hair
    QList<QPolygonF> cheeks; // photographed cheek skin
    double neckFrom = 0;     // rows neckFrom..neckTo of the placed photograph are squeezed
    double neckTo = 0;       // into neckFrom..neckTarget, everything below moves up with them
    double neckTarget = 0;
    QPolygonF eyeLeft;
    QPolygonF eyeRight;
    QPolygonF lips;
};

// Reads the parameter file at Path into Params; false, with the reason on the standard error,
// when a line cannot be read or a needed key is missing.
bool readParams(const QString& path, FaceParams& params);
