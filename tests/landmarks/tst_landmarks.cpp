#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "FaceRegions.h"
#include "ImageIO.h"
#include "TestSkips.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Writes a file holding these bytes; no bytes: no file at all.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return true;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The load fails: reported once as failed, the landmarks not ready, the reason naming what
// failed and the file, and nothing found in a picture.
void expectFailedLoad(FaceLandmarks& landmarks, const QString& what, const QString& path)
{
    QSignalSpy loaded(&landmarks, &FaceLandmarks::loaded);
    landmarks.load();
    landmarks.waitForLoaded();
    QVERIFY(loaded.wait(5000));
    QCOMPARE(loaded.takeFirst().at(0).toBool(), false);
    QVERIFY(!landmarks.ready());
    QVERIFY2(landmarks.reason().contains(what), qPrintable(landmarks.reason()));
    QVERIFY(landmarks.reason().contains(path));
    QImage picture(228, 314, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(!landmarks.detect(picture).has_value());
}

// Copies just the first usableCount() points. The outline is not closed explicitly, since
// containsPoint joins the last point to the first by itself.
QPolygonF polygonOf(const TRegionPolygon& polygon)
{
    QPolygonF result;
    for (int i = 0; i < polygon.usableCount(); ++i)
        result << QPointF(polygon.Points[i].X, polygon.Points[i].Y);
    return result;
}

// Pixels whose centres lie inside each polygon, compared over the picture.
struct Overlap
{
    // Shared pixels over the pixels in either polygon. With 60 shared, 20 only in a and 20 only in
    // b, iou is 60/100 = 0.6 and covered is 60/80 = 0.75.
    double iou = 0;
    double covered = 0; // the share of b's pixels that a covers
};

// Tests both polygons at each pixel, so the cost grows with the picture's area. The odd-even rule
// keeps the open mouth inside a lip polygon out of the count.
Overlap overlapOf(const QPolygonF& a, const QPolygonF& b, QSize size)
{
    qint64 both = 0, onlyA = 0, onlyB = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QPointF p(x, y);
            const bool inA = a.containsPoint(p, Qt::OddEvenFill);
            const bool inB = b.containsPoint(p, Qt::OddEvenFill);
            // A bool adds 0 or 1. Pixels outside both polygons are counted nowhere, so empty
            // background does not raise the score.
            both += inA && inB;
            onlyA += inA && !inB;
            onlyB += inB && !inA;
        }
    Overlap o;
    // Two polygons that hold no pixel leave the score at 0 instead of dividing by zero.
    if (both + onlyA + onlyB > 0)
        o.iou = double(both) / double(both + onlyA + onlyB);
    if (both + onlyB > 0)
        o.covered = double(both) / double(both + onlyB);
    return o;
}

// Gives a null image when the face file cannot be read, and then leaves *record as it was. Callers
// have to test isNull() before they use the picture.
QImage faceImage(const QString& name, TRegionRecord* record = nullptr)
{
    TRegionRecord r{};
    QByteArray stream;
    const QString file = QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/") + name;
    if (!ReadFaceFile(file, r, stream))
        return {};
    if (record)
        *record = r;
    return ImageIO::decode(stream).image.convertToFormat(QImage::Format_RGB32);
}

bool modelPresent()
{
    // Looks at the default path and not at the environment, which matches sharedLandmarks(), where
    // the variable is cleared before loading.
    return QFile::exists(QString::fromLatin1(FaceLandmarks::kDefaultModelPath));
}

// A full set of landmarks drawn by hand for a face some 150 pixels wide.
FacePoints syntheticPoints()
{
    FacePoints p{};
    // Runs from (40, 120) down to the chin at (120, 180) and up again to (200, 120).
    for (int i = 0; i <= 16; ++i) // jaw
        p[i] = QPointF(40 + i * 10, 120 + 60 * std::sin(i * M_PI / 16));
    const double browsX[10] = {55, 68, 82, 96, 108, 132, 144, 158, 172, 185};
    // The third point of each brow, 19 on the left and 24 on the right, is raised by 4 to y = 86.
    // regionsFromLandmarks uses these two as its upper limit.
    for (int i = 0; i < 10; ++i)
        p[17 + i] = QPointF(browsX[i], i < 5 ? 90 - (i == 2) * 4 : 90 - (i == 7) * 4);
    for (int i = 27; i <= 35; ++i)
        p[i] = QPointF(120, 110 + (i - 27) * 6);
    // Eyes: left corner, upper, upper, right corner, lower, lower.
    const QPointF eyeL[6] = {{65, 115}, {75, 109}, {88, 109}, {98, 115}, {88, 120}, {75, 120}};
    const QPointF eyeR[6] = {{142, 115}, {152, 109}, {165, 109},
                             {175, 115}, {165, 120}, {152, 120}};
    for (int i = 0; i < 6; ++i) {
        p[36 + i] = eyeL[i];
        p[42 + i] = eyeR[i];
    }
    // Y grows downwards, so starting at pi and adding to the angle goes over the top first: point
    // 48 is (90, 175), 51 is (120, 163), 54 is (150, 175) and 57 is (120, 187).
    for (int i = 0; i < 12; ++i) { // outer lips, an ellipse from the left corner clockwise
        const double a = M_PI + i * 2 * M_PI / 12;
        p[48 + i] = QPointF(120 + 30 * std::cos(a), 175 + 12 * std::sin(a));
    }
    // Eight points, 45 degrees apart, with corners 60 at x = 98 and 64 at x = 142. The opening is
    // 8 pixels high in the middle.
    for (int i = 0; i < 8; ++i) { // inner lips
        const double a = M_PI + i * 2 * M_PI / 8;
        p[60 + i] = QPointF(120 + 22 * std::cos(a), 175 + 4 * std::sin(a));
    }
    return p;
}

} // namespace

class TestLandmarks : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("LUMISAGE_LANDMARK_MODEL");
        qunsetenv("LUMISAGE_FACEFINDER_MODULE");
    }

    void modelPathFollowsEnvironment()
    {
        QCOMPARE(FaceLandmarks::modelPath(), QString::fromLatin1(FaceLandmarks::kDefaultModelPath));
        // The path is asked for again after the change, so a value remembered from the first call
        // would fail here.
        qputenv("LUMISAGE_LANDMARK_MODEL", "/elsewhere/model.dat");
        QCOMPARE(FaceLandmarks::modelPath(), QStringLiteral("/elsewhere/model.dat"));
    }

    void unusableModelIsNotReady_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("missing");
        QTest::newRow("damaged") << QByteArray("this is no shape predictor", 26)
                                 << QStringLiteral("cannot be read");
    }
    void unusableModelIsNotReady()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reasonPart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("model.dat"));
        QVERIFY(writeFile(path, content));
        qputenv("LUMISAGE_LANDMARK_MODEL", QFile::encodeName(path));
        FaceLandmarks landmarks;
        QVERIFY(!landmarks.ready());
        QVERIFY(!landmarks.reason().isEmpty());
        expectFailedLoad(landmarks, reasonPart, path);
    }

    // dlib lives in the face finder module, opened when the model loads. Run from the build
    // folder the tests find the module the build made; one that is missing or no shared module
    // fails the load with its path in the reason, and the landmarks stay unavailable.
    void unloadableModuleIsNotReady_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a shared module") << QByteArray("this is no shared module");
    }
    void unloadableModuleIsNotReady()
    {
        QFETCH(QByteArray, content);
        QVERIFY2(QFileInfo(FaceLandmarks::modulePath()).isFile(),
                 qPrintable(FaceLandmarks::modulePath()));
        QTemporaryDir dir;
        // The model file is only looked for before the module is opened.
        const QString model = dir.filePath(QStringLiteral("model.dat"));
        QVERIFY(writeFile(model, "no model either"));
        const QString module = dir.filePath(QStringLiteral("LumisageFaceFinder.so"));
        QVERIFY(writeFile(module, content));
        qputenv("LUMISAGE_LANDMARK_MODEL", QFile::encodeName(model));
        qputenv("LUMISAGE_FACEFINDER_MODULE", QFile::encodeName(module));
        QCOMPARE(FaceLandmarks::modulePath(), module);
        FaceLandmarks landmarks;
        expectFailedLoad(landmarks, QStringLiteral("face finder module"), module);
        QVERIFY(!landmarks.loading());
    }

    void smoothClosedResamplesEvenly()
    {
        // The corners lie about 70.7 from the centre and the middles of the sides 50, so the band
        // of 40 to 75 below allows some rounding but no collapse or large bulge.
        QPolygonF square;
        square << QPointF(0, 0) << QPointF(100, 0) << QPointF(100, 100) << QPointF(0, 100);
        const QPolygonF smooth = SmoothClosed(square, 16);
        QCOMPARE(smooth.size(), 16);
        double shortest = 1e9, longest = 0;
        for (int i = 0; i < smooth.size(); ++i) {
            // The modulo brings in the closing step from point 15 back to point 0, which would
            // otherwise go unmeasured.
            const double d = QLineF(smooth[i], smooth[(i + 1) % smooth.size()]).length();
            shortest = std::min(shortest, d);
            longest = std::max(longest, d);
        }
        QVERIFY2(longest < shortest * 1.15,
                 qPrintable(QStringLiteral("%1 .. %2").arg(shortest).arg(longest)));
        // The curve passes through the corners' neighbourhood and stays round the centre.
        for (const QPointF& p : smooth)
            QVERIFY(QLineF(p, QPointF(50, 50)).length() > 40 &&
                    QLineF(p, QPointF(50, 50)).length() < 75);
        // Resampling starts at the first point given, so the order of the input decides where the
        // result begins.
        QCOMPARE(smooth.first(), QPointF(0, 0));
    }

    void regionsFromLandmarks()
    {
        const FacePoints p = syntheticPoints();
        const ProposedRegions regions = RegionsFromLandmarks(p);
        QCOMPARE(regions.LeftEye.size(), kRegionPoints);
        QCOMPARE(regions.RightEye.size(), kRegionPoints);
        QCOMPARE(regions.Lips.size(), kLipPoints);
        QVERIFY(kLipPoints >= 12 && kLipPoints <= 24);
        // Each eye region holds its whole eye and reaches above the upper lid, below the brow.
        const struct
        {
            const QPolygonF* region;
            // Index of the first of the six eye landmarks; the next field is the index of the
            // raised brow point above that eye.
            int eye;
            int brow;
        } eyes[] = {{&regions.LeftEye, 36, 19}, {&regions.RightEye, 42, 24}};
        for (const auto& e : eyes) {
            for (int i = e.eye; i < e.eye + 6; ++i)
                QVERIFY2(e.region->containsPoint(p[i], Qt::OddEvenFill),
                         qPrintable(QString::number(i)));
            // For both eyes the upper lid is at y = 109, the brow at 86 and the lower lid at 120,
            // so the top must fall between 86 and 104 and the bottom above 127.
            const QRectF box = e.region->boundingRect();
            QVERIFY(box.top() < p[e.eye + 1].y() - 5);
            QVERIFY(box.top() > p[e.brow].y());
            QVERIFY(box.bottom() < p[e.eye + 4].y() + 7);
        }
        // The nose line is at x = 120, and neither eye region may reach it.
        QVERIFY(regions.LeftEye.boundingRect().right() < 120);
        QVERIFY(regions.RightEye.boundingRect().left() > 120);
        // The lips follow the outer line, then the inner one: the lips are inside, the open
        // mouth between the inner lines and the skin outside the outer line are not.
        for (int i = 0; i < kLipPoints; ++i) {
            const QPointF q = regions.Lips[i];
            // Indexes 0 to kLipOuterPoints form the outer loop, whose last point repeats its
            // first. The inner loop starts one index later.
            const bool outer = i <= kLipOuterPoints;
            // Scaled by the radii, a point on the ellipse has length 1: (150, 175) gives dx = 1
            // and dy = 0. The tolerance of 0.08 is 2.4 pixels across the outer line but about 0.3
            // pixels up or down on the inner one.
            const double dx = (q.x() - 120) / (outer ? 30 : 22);
            const double dy = (q.y() - 175) / (outer ? 12 : 4);
            QVERIFY2(std::abs(std::hypot(dx, dy) - 1) < 0.08,
                     qPrintable(QStringLiteral("%1: %2,%3").arg(i).arg(q.x()).arg(q.y())));
        }
        // Both loops must end where they began. The edge that closes the polygon then runs back
        // along the link between the loops, and the two passes cancel under the odd-even rule.
        QCOMPARE(regions.Lips[kLipOuterPoints], regions.Lips[0]);
        QCOMPARE(regions.Lips[kLipPoints - 1], regions.Lips[kLipOuterPoints + 1]);
        // Above the centre, the upper lip spans y = 163 to 171, so 166 is inside it and 160 is
        // skin. At the left, the lip spans x = 90 to 98, so 95 is inside and 85 is not.
        for (const QPointF& lip : {QPointF(120, 166), QPointF(120, 184), QPointF(95, 175)})
            QVERIFY(regions.Lips.containsPoint(lip, Qt::OddEvenFill));
        for (const QPointF& other : {QPointF(120, 175), QPointF(120, 160), QPointF(85, 175)})
            QVERIFY(!regions.Lips.containsPoint(other, Qt::OddEvenFill));
    }

    // An eye painted on skin: the white of the eye inside the opening, an iris of its usual
    // size looking left, ahead or right, a dark lash line under the upper lid. The eye region
    // proposed is that iris, cut by the lids, and none of the white.
    void irisInsideTheOpening_data()
    {
        QTest::addColumn<double>("look"); // the iris centre's offset from the opening's middle
        QTest::newRow("looking ahead") << 0.0;
        QTest::newRow("looking left") << -7.0;
        QTest::newRow("looking right") << 6.0;
    }
    void irisInsideTheOpening()
    {
        QFETCH(double, look);
        const FacePoints p = syntheticPoints();
        QImage picture(240, 240, QImage::Format_RGB32);
        picture.fill(QColor(214, 170, 148));
        QPolygonF opening;
        for (int i = 36; i < 42; ++i)
            opening << p[i];
        opening = SmoothClosed(opening, 24);
        const QPointF iris(81.5 + look, 115);
        const double radius = 0.225 * QLineF(p[36], p[39]).length();
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath eye;
            eye.addPolygon(opening);
            painter.setClipPath(eye);
            painter.fillRect(picture.rect(), QColor(236, 232, 228));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(70, 95, 120));
            painter.drawEllipse(iris, radius, radius);
            painter.setBrush(QColor(20, 20, 24));
            painter.drawEllipse(iris, radius * 0.4, radius * 0.4);
            // The lashes: a dark band along the upper lid.
            painter.setPen(QPen(QColor(30, 24, 22), 2.0));
            painter.drawPolyline(QPolygonF() << p[36] << p[37] << p[38] << p[39]);
        }
        const ProposedRegions regions = ProposeRegions(picture, p);
        const QPolygonF& proposed = regions.LeftEye;
        QVERIFY(proposed.size() <= 100);
        QVERIFY2(proposed.containsPoint(iris, Qt::OddEvenFill),
                 qPrintable(QString("%1,%2")
                                .arg(proposed.boundingRect().center().x())
                                .arg(proposed.boundingRect().center().y())));
        int inIris = 0, inWhite = 0, irisPixels = 0;
        for (int y = 100; y < 130; ++y)
            for (int x = 55; x < 110; ++x) {
                const QPointF q(x, y);
                if (!opening.containsPoint(q, Qt::OddEvenFill))
                    continue;
                const bool isIris = QLineF(q, iris).length() <= radius - 0.7;
                const bool isWhite = QLineF(q, iris).length() >= radius + 1.5;
                const bool in = proposed.containsPoint(q, Qt::OddEvenFill);
                irisPixels += isIris;
                inIris += isIris && in;
                inWhite += isWhite && in;
            }
        QVERIFY2(inIris * 10 >= irisPixels * 9,
                 qPrintable(QString("%1 of %2").arg(inIris).arg(irisPixels)));
        QVERIFY2(inWhite <= 2, qPrintable(QString::number(inWhite)));
        // Nothing of the lids or the skin around the eye.
        for (const QPointF& skin : {QPointF(81.5, 104), QPointF(81.5, 124), QPointF(60, 115)})
            QVERIFY(!proposed.containsPoint(skin, Qt::OddEvenFill));
    }

    // A wide smile: the teeth fill far more of the mouth than the landmarks' inner line, which
    // lies almost closed. The lips proposed from the picture leave all the teeth out and keep
    // the lips.
    void lipsLeaveTheTeethOut()
    {
        const QPointF centre(120, 175);
        QImage picture(240, 240, QImage::Format_RGB32);
        picture.fill(QColor(220, 180, 156));
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(190, 100, 105));
            painter.drawEllipse(centre + QPointF(0.5, 0.5), 30, 12);
            painter.setBrush(QColor(240, 236, 226));
            painter.drawEllipse(centre + QPointF(0.5, 0.5), 25, 6);
            // The dark of the mouth at its corners, behind the teeth.
            painter.setBrush(QColor(60, 30, 32));
            painter.drawEllipse(centre + QPointF(-22.5, 0.5), 3, 2);
        }
        FacePoints p = syntheticPoints();
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI + i * 2 * M_PI / 8;
            p[60 + i] = centre + QPointF(12 * std::cos(a), 1.5 * std::sin(a));
        }
        const QPolygonF lips = ProposeRegions(picture, p).Lips;
        QVERIFY(lips.size() <= 100);
        int teeth = 0, teethIn = 0, lip = 0, lipIn = 0;
        for (int y = 160; y < 191; ++y)
            for (int x = 88; x < 153; ++x) {
                const QPointF q(x, y);
                const double dt = std::hypot((q.x() - centre.x()) / 25, (q.y() - centre.y()) / 6);
                const double dl = std::hypot((q.x() - centre.x()) / 30, (q.y() - centre.y()) / 12);
                const bool in = lips.containsPoint(q, Qt::OddEvenFill);
                if (dt < 0.9) {
                    ++teeth;
                    teethIn += in;
                } else if (dt > 1.25 && dl < 0.85) {
                    ++lip;
                    lipIn += in;
                }
            }
        QVERIFY2(teethIn * 50 <= teeth, qPrintable(QString("%1 of %2").arg(teethIn).arg(teeth)));
        QVERIFY2(lipIn * 10 >= lip * 9, qPrintable(QString("%1 of %2").arg(lipIn).arg(lip)));
        // The landmarks alone would have coloured most of those teeth.
        const QPolygonF fromLandmarks = RegionsFromLandmarks(p).Lips;
        int oldTeeth = 0;
        for (int y = 160; y < 191; ++y)
            for (int x = 88; x < 153; ++x) {
                const QPointF q(x, y);
                if (std::hypot((q.x() - centre.x()) / 25, (q.y() - centre.y()) / 6) < 0.9)
                    oldTeeth += fromLandmarks.containsPoint(q, Qt::OddEvenFill);
            }
        QVERIFY(oldTeeth * 2 > teeth);
    }

    // The regions of the model faces were drawn by hand: each eye with its lid up to the brow
    // (or the rim of the glasses), the lips along their edges with an open smile's teeth left
    // out. The proposals from the picture take the iris inside the eye, and the same lips.
    void modelFacesMatchHandMadeRegions_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("Vessa") << QStringLiteral("Vessa.eff");
        QTest::newRow("Grace") << QStringLiteral("Grace.eff");
    }
    void modelFacesMatchHandMadeRegions()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(QString, face);
        TRegionRecord record{};
        const QImage picture = faceImage(face, &record);
        QVERIFY(!picture.isNull());
        const std::optional<FaceDetection> found = sharedLandmarks().detect(picture);
        QVERIFY(found.has_value());
        const ProposedRegions regions = ProposeRegions(picture, found->Points);
        const QPolygonF* proposed[3] = {&regions.LeftEye, &regions.RightEye, &regions.Lips};
        for (int r = 0; r < 3; ++r) {
            const QPolygonF handMade = polygonOf(record.Regions[r]);
            QVERIFY(handMade.size() >= 3);
            const Overlap o = overlapOf(*proposed[r], handMade, picture.size());
            // How much of the proposal lies inside the hand-made region.
            const Overlap inside = overlapOf(handMade, *proposed[r], picture.size());
            qInfo("%s region %d: IoU %.3f, inside the hand-made one %.3f", qPrintable(face), r + 1,
                  o.iou, inside.covered);
            if (r < 2) {
                // The iris lies within the hand-made eye region, which takes in the lid too.
                QVERIFY2(inside.covered >= 0.9, qPrintable(QString::number(inside.covered)));
                QVERIFY2(o.iou > 0.08 && o.iou < 0.6, qPrintable(QString::number(o.iou)));
            } else {
                QVERIFY2(o.iou >= 0.7, qPrintable(QString::number(o.iou)));
            }
        }
    }

    // Lips painted on skin, an open mouth's teeth between them, and landmarks that sit two
    // pixels off every edge: the lip line is brought onto the painted edges, the corners stay.
    void lipLineFollowsLipColour_data()
    {
        QTest::addColumn<QColor>("lipColour");
        QTest::addColumn<double>("teethHalfHeight"); // 0: a closed mouth
        QTest::addColumn<bool>("moves");
        QTest::newRow("red lips, open mouth") << QColor(200, 110, 115) << 4.0 << true;
        QTest::newRow("pink lips, closed mouth") << QColor(222, 160, 165) << 0.0 << true;
        QTest::newRow("lips the colour of the skin") << QColor(212, 172, 148) << 4.0 << false;
    }
    void lipLineFollowsLipColour()
    {
        QFETCH(QColor, lipColour);
        QFETCH(double, teethHalfHeight);
        QFETCH(bool, moves);
        // Point (x, y) of the landmarks is the centre of pixel (x, y).
        const QPointF centre(120, 175);
        const double rx = 30, ry = 12, innerRx = 22;
        QImage picture(240, 240, QImage::Format_RGB32);
        picture.fill(QColor(225, 185, 160));
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(lipColour);
            painter.drawEllipse(centre + QPointF(0.5, 0.5), rx, ry);
            if (teethHalfHeight > 0) {
                painter.setBrush(QColor(245, 241, 234));
                painter.drawEllipse(centre + QPointF(0.5, 0.5), innerRx, teethHalfHeight);
            }
        }
        FacePoints p = syntheticPoints();
        auto onEllipse = [&](double a, double ex, double ey) {
            return centre + QPointF(ex * std::cos(a), ey * std::sin(a));
        };
        for (int i = 0; i < 12; ++i)
            p[48 + i] = onEllipse(M_PI + i * 2 * M_PI / 12, rx + 2, ry + 2);
        p[48] = onEllipse(M_PI, rx, ry);
        p[54] = onEllipse(0, rx, ry);
        for (int i = 0; i < 8; ++i)
            p[60 + i] = onEllipse(M_PI + i * 2 * M_PI / 8, innerRx, teethHalfHeight + 2);

        const FacePoints fitted = FitLipLine(picture, p);
        for (int i = 0; i < 68; ++i) {
            const bool fitsOuter = i > 48 && i < 60 && i != 54;
            const bool fitsInner = i > 60 && i < 68 && i != 64 && teethHalfHeight > 0;
            if (!moves || !(fitsOuter || fitsInner)) {
                QCOMPARE(fitted[i], p[i]);
                continue;
            }
            const double ex = fitsOuter ? rx : innerRx;
            const double ey = fitsOuter ? ry : teethHalfHeight;
            const QPointF d = fitted[i] - centre;
            // Distance from the painted edge, in pixels, near enough for points off the ends.
            const double off = (std::hypot(d.x() / ex, d.y() / ey) - 1) * std::min(ex, ey);
            QVERIFY2(std::abs(off) < 0.5, qPrintable(QStringLiteral("%1: %2, %3 is %4 px off")
                                                         .arg(i)
                                                         .arg(fitted[i].x())
                                                         .arg(fitted[i].y())
                                                         .arg(off)));
        }
    }
    void pointsMapBackFromReducedAndPlacedPictures_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QSize>("canvas"); // empty: the scaled face alone
        QTest::newRow("placed in a larger picture") << 1 << QPoint(301, 157) << QSize(900, 700);
        QTest::newRow("enlarged 8 times, searched reduced") << 8 << QPoint(0, 0) << QSize();
        QTest::newRow("enlarged 6 times off centre") << 6 << QPoint(1000, 333) << QSize(4000, 3000);
    }
    void pointsMapBackFromReducedAndPlacedPictures()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(int, scale);
        QFETCH(QPoint, offset);
        QFETCH(QSize, canvas);
        const QImage face = faceImage(QStringLiteral("Vessa.eff"));
        QVERIFY(!face.isNull());
        const std::optional<FaceDetection> reference = sharedLandmarks().detect(face);
        QVERIFY(reference.has_value());

        const QImage scaled =
            face.scaled(face.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QImage picture = scaled;
        if (canvas.isValid()) {
            picture = QImage(canvas, QImage::Format_RGB32);
            picture.fill(QColor(200, 210, 220));
            QPainter painter(&picture);
            painter.drawImage(offset, scaled);
        }
        const std::optional<FaceDetection> found = sharedLandmarks().detect(picture);
        QVERIFY(found.has_value());
        // Measured in face pixels: the same eyes, nose and mouth within two pixels.
        for (int i : {36, 39, 42, 45, 30, 48, 54, 57}) {
            const QPointF expected =
                (reference->Points[i] + QPointF(0.5, 0.5)) * scale - QPointF(0.5, 0.5) + offset;
            const double distance = QLineF(found->Points[i], expected).length() / scale;
            QVERIFY2(distance < 2.0,
                     qPrintable(QStringLiteral("point %1 off by %2").arg(i).arg(distance)));
        }
    }

    void pictureWithoutFaceGivesNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("flat") << 0;
        QTest::newRow("noise") << 1;
        QTest::newRow("face upside down") << 2;
    }
    void pictureWithoutFaceGivesNothing()
    {
        if (!modelPresent())
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        QFETCH(int, kind);
        QImage picture(640, 480, QImage::Format_RGB32);
        if (kind == 0) {
            picture.fill(QColor(180, 140, 120));
        } else if (kind == 1) {
            QRandomGenerator random(7);
            for (int y = 0; y < picture.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x)
                    line[x] = 0xff000000u | (random.generate() & 0xffffffu);
            }
        } else {
            picture = faceImage(QStringLiteral("Vessa.eff")).mirrored(false, true);
            QVERIFY(!picture.isNull());
        }
        QVERIFY(!sharedLandmarks().detect(picture).has_value());
    }

    // Last: the program opens only the module beside its program file, never the build's,
    // which these tests otherwise fall back on (there is none beside the test program).
    void programTakesOnlyTheModuleBesideIt()
    {
        qunsetenv("LUMISAGE_FACEFINDER_MODULE");
        const QString beside =
            QCoreApplication::applicationDirPath() + QStringLiteral("/LumisageFaceFinder.so");
        QVERIFY(!QFileInfo::exists(beside));
        QVERIFY(FaceLandmarks::modulePath() != beside);
        FaceLandmarks::programModuleOnly();
        QCOMPARE(FaceLandmarks::modulePath(), beside);
    }

private:
    // One loaded model for the whole run: it takes a second or two to read.
    FaceLandmarks& sharedLandmarks()
    {
        // Stands outside the private slots so that Qt Test does not run it as a test. A failed
        // load is not tried again, because the pointer is already set.
        if (!m_landmarks) {
            qunsetenv("LUMISAGE_LANDMARK_MODEL");
            m_landmarks = std::make_unique<FaceLandmarks>();
            m_landmarks->load();
            // Blocks until loading has ended, so callers can use detect() at once.
            m_landmarks->waitForLoaded();
        }
        return *m_landmarks;
    }
    std::unique_ptr<FaceLandmarks> m_landmarks;
};

// Needs no GUI application: the pictures are QImages, and the core event loop is enough for the
// signal wait.
QTEST_GUILESS_MAIN(TestLandmarks)
#include "tst_landmarks.moc"
