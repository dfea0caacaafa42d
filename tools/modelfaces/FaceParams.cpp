/*
 * Reads "key = value" lines into a FaceParams, refusing the file at the first line it cannot read.
 * Lists of numbers go through parseNumbers, and parsePoints pairs them into points; readParams
 * picks the field by the key and applies that key's own limits. Keys may come in any order, so the
 * needed keys and those that depend on each other are checked after the last line.
 */
#include "FaceParams.h"

#include "FaceFile.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>
#include <vector>

namespace {

// A part that is no number is stored as 0 and clears ok for the whole text. An empty text gives no
// numbers but leaves ok true, so callers check the count where it matters.
std::vector<double> parseNumbers(const QString& text, bool* ok)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    std::vector<double> numbers;
    *ok = true;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        bool okNumber = false;
        numbers.push_back(part.toDouble(&okNumber));
        *ok = *ok && okNumber;
    }
    return numbers;
}

// An odd count or a bad number gives an empty polygon and a false ok: "10,20 30" fails, "10,20
// 30,40" gives two points.
QPolygonF parsePoints(const QString& text, bool* ok)
{
    const std::vector<double> numbers = parseNumbers(text, ok);
    QPolygonF points;
    *ok = *ok && numbers.size() % 2 == 0;
    for (size_t i = 0; *ok && i + 1 < numbers.size(); i += 2)
        points << QPointF(numbers[i], numbers[i + 1]);
    return points;
}

} // namespace

// Fields are filled as lines are read, so after a false return params may hold part of the file. A
// repeated key replaces the earlier value, except erase and cheek, which add a polygon each time.
bool readParams(const QString& path, FaceParams& params)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        // Without a "#" indexOf gives -1, and left(-1) returns the whole line.
        line = line.left(line.indexOf(QLatin1Char('#'))).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // A missing "=" (-1) and an empty key (0) both fail here and fall through to the shared
        // error message.
        bool ok = equals > 0;
        if (!ok) {
        } else if (key == QLatin1String("photo")) {
            params.photo = value;
        } else if (key == QLatin1String("photo-eyes")) {
            params.photoEyes = parsePoints(value, &ok);
            ok = ok && params.photoEyes.size() == 2;
        } else if (key == QLatin1String("zoom")) {
            params.zoom = value.toDouble(&ok);
        } else if (key == QLatin1String("shift")) {
            const QPolygonF p = parsePoints(value, &ok);
            ok = ok && p.size() == 1;
            if (ok)
                params.shift = p[0];
        } else if (key == QLatin1String("skin-top")) {
            params.skinTop = parsePoints(value, &ok);
        } else if (key == QLatin1String("skin-sample")) {
            const QPolygonF p = parsePoints(value, &ok);
            ok = ok && p.size() == 1;
            if (ok) {
                params.sampleLeft = p[0].x();
                params.sampleRight = p[0].y();
            }
        } else if (key == QLatin1String("skin-rows")) {
            const std::vector<double> rows = parseNumbers(value, &ok);
            // The limits are tested before the fraction is dropped: "2.7 5" gives rows 2 to 5.
            ok = ok && rows.size() == 2 && rows[0] >= 1 && rows[0] <= rows[1] && rows[1] <= 12;
            if (ok) {
                params.sampleRowFirst = int(rows[0]);
                params.sampleRowLast = int(rows[1]);
            }
        } else if (key == QLatin1String("erase")) {
            params.erase << parsePoints(value, &ok);
        } else if (key == QLatin1String("forehead-skin")) {
            params.foreheadSkin = parsePoints(value, &ok);
            ok = ok && params.foreheadSkin.size() >= 3;
        } else if (key == QLatin1String("cheek")) {
            params.cheeks << parsePoints(value, &ok);
            ok = ok && params.cheeks.last().size() >= 3;
        } else if (key == QLatin1String("neck")) {
            const std::vector<double> n = parseNumbers(value, &ok);
            // The line gives from, to, target: "200 240 220" squeezes rows 200..240 into 200..220.
            ok = ok && n.size() == 3 && n[0] < n[2] && n[2] < n[1];
            if (ok) {
                params.neckFrom = n[0];
                params.neckTo = n[1];
                params.neckTarget = n[2];
            }
        } else if (key == QLatin1String("eye-left")) {
            params.eyeLeft = parsePoints(value, &ok);
        } else if (key == QLatin1String("eye-right")) {
            params.eyeRight = parsePoints(value, &ok);
        } else if (key == QLatin1String("lips")) {
            params.lips = parsePoints(value, &ok);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: cannot read this line\n", qPrintable(path), lineNumber);
            return false;
        }
    }
    // A region whose key was left out is empty and fails here too. storeRegion copies the points
    // without checking their number, so the upper limit has to hold here.
    for (const QPolygonF* region : {&params.eyeLeft, &params.eyeRight, &params.lips}) {
        if (region->size() < 3 || region->size() > TRegionPolygon::kMaxPoints) {
            std::fprintf(stderr, "%s: every region needs 3 to 100 points\n", qPrintable(path));
            return false;
        }
    }
    if (params.skinTop.size() >= 2 && params.foreheadSkin.isEmpty() && params.cheeks.isEmpty()) {
        std::fprintf(stderr, "%s: skin-top needs forehead-skin or cheek to take the skin from\n",
                     qPrintable(path));
        return false;
    }
    if (params.photo.isEmpty() || params.photoEyes.size() != 2) {
        std::fprintf(stderr, "%s: photo and photo-eyes are needed\n", qPrintable(path));
        return false;
    }
    return true;
}
