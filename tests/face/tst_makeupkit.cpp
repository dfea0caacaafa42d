/*
 * Checks that makeup steps change the pixels they should and leave the rest alone. Two stored
 * faces have their landmarks detected once, before the tests run, and are then shared by the tests
 * that need a real face. The teeth test works on a painted face with known landmarks and colours,
 * so it runs even where the landmark model is absent. Each check applies a step or look to a copy
 * of a picture and compares the result with the untouched original, pixel by pixel or as a summed
 * difference.
 */
#include "ColorValue.h"
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "ImageIO.h"
#include "MakeupKit.h"

#include <QFile>
#include <QPainter>
#include <QPolygonF>
#include <QtTest>

#include <cmath>
#include <map>

namespace {

// Returns a null image when the face file cannot be read, which the caller has to test for. The
// conversion to RGB32 gives the pictures one opaque format, so that later pixel comparisons are
// about colour alone.
QImage faceImage(const QString& name)
{
    TRegionRecord record{};
    QByteArray stream;
    if (!ReadFaceFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/") + name, record, stream))
        return {};
    return ImageIO::decode(stream).image.convertToFormat(QImage::Format_RGB32);
}

// Both ends are included, so 36 to 41 gives six points. The polygon is left open: drawPolygon and
// containsPoint join the last point to the first themselves.
QPolygonF outline(const FacePoints& p, int first, int last)
{
    QPolygonF poly;
    for (int i = first; i <= last; ++i)
        poly << p[i];
    return poly;
}

// The nose as the outline around all of its points.
QPolygonF noseOf(const FacePoints& p)
{
    // Builds a convex hull from points sorted by x, then y. One pass walks them forwards along one
    // side, the second walks them backwards along the other. For the corners of a unit square the
    // first pass leaves (0,0), (1,0) and the second adds (1,1), (0,1).
    QPolygonF hull;
    QPolygonF points = outline(p, 27, 35);
    std::sort(points.begin(), points.end(),
              [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    // The cross product of o to a and o to b. It is zero for points in a line, so a middle point
    // on a straight edge is dropped from the hull as well.
    auto turnsLeft = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x()) > 0;
    };
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass may only remove points it added itself. Without this mark it would eat
        // into the side that the first pass finished.
        const qsizetype start = hull.size();
        for (QPointF q : points) {
            while (hull.size() >= start + 2 && !turnsLeft(hull[hull.size() - 2], hull.last(), q))
                hull.removeLast();
            hull << q;
        }
        // The last point of a pass is the first point of the other one, so it is dropped here to
        // avoid having it twice.
        hull.removeLast();
        std::reverse(points.begin(), points.end());
    }
    return hull;
}

// The sum over all channels of all pixels of how much `after` differs from `before`.
qint64 difference(const QImage& before, const QImage& after)
{
    // One pixel can add up to 765, so a 32-bit sum could overflow from about 2.8 million pixels
    // on. Both images must have the same size, as the loops follow `before` alone.
    qint64 sum = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
        }
    return sum;
}

// A face some 150 pixels wide with red lips and, for an open mouth, light yellowish teeth
// between them. The inner lip line lies two pixels beyond the teeth, as found landmarks may:
// some lip lies inside it, all of it for a closed mouth, and there the lips are glossy, as light
// as the teeth but as red as lips.
struct MouthFixture
{
    QImage picture;
    FacePoints points{};
    QPolygonF lips;  // the outer lip line
    QPolygonF teeth; // the painted teeth, empty for a closed mouth
};

const QColor kLips(190, 60, 75);
// Close to the teeth colour in both lightness and yellowness, so neither tells them apart. The gap
// between red and green does: 250 - 160 = 90 here, against 232 - 222 = 10 for the teeth.
const QColor kGloss(250, 160, 170);

// Lays out all 68 landmarks on a 240 by 240 picture, then paints the mouth to match them. A half
// height of 0 gives the closed mouth.
MouthFixture mouthFixture(double teethHalfHeight)
{
    MouthFixture f;
    FacePoints& p = f.points;
    for (int i = 0; i <= 16; ++i)
        p[i] = QPointF(40 + i * 10, 120 + 60 * std::sin(i * M_PI / 16));
    const double browsX[10] = {55, 68, 82, 96, 108, 132, 144, 158, 172, 185};
    for (int i = 0; i < 10; ++i)
        p[17 + i] = QPointF(browsX[i], 90);
    // The nose is a vertical line without width. That is enough here, because noseOf is only used
    // on the detected faces.
    for (int i = 27; i <= 35; ++i)
        p[i] = QPointF(120, 110 + (i - 27) * 6);
    const QPointF eyeL[6] = {{65, 115}, {75, 109}, {88, 109}, {98, 115}, {88, 120}, {75, 120}};
    for (int i = 0; i < 6; ++i) {
        p[36 + i] = eyeL[i];
        p[42 + i] = QPointF(240 - eyeL[3 - i % 4].x(), eyeL[i].y());
    }
    const QPointF centre(120, 175);
    for (int i = 0; i < 12; ++i) {
        // Starting at pi puts point 48 at the left corner, (90, 175). As y grows downwards, the
        // next points run over the upper lip, with 51 at (120, 163), reach the right corner at 54
        // and return along the lower lip.
        const double a = M_PI + i * 2 * M_PI / 12;
        p[48 + i] = centre + QPointF(30 * std::cos(a), 12 * std::sin(a));
    }
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI + i * 2 * M_PI / 8;
        // With teeth of half height 6 the inner line spans y 167 to 183. For a closed mouth it
        // still spans 173 to 177, so there are pixels inside it that are nothing but lip.
        p[60 + i] = centre + QPointF(22 * std::cos(a), (teethHalfHeight + 2) * std::sin(a));
    }
    f.picture = QImage(240, 240, QImage::Format_RGB32);
    f.picture.fill(QColor(225, 185, 160));
    // Antialiasing is off by default, so every painted pixel has exactly one of the fill colours.
    // The teeth test relies on this when it recognises lip pixels by their colour.
    QPainter painter(&f.picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLips);
    // Pixel (x, y) is painted where landmark point (x, y) lies: a half-pixel shift.
    painter.translate(0.5, 0.5);
    f.lips = outline(p, 48, 59);
    painter.drawPolygon(f.lips);
    QPolygonF gloss;
    for (int i = 0; i < 16; ++i) {
        const double a = i * 2 * M_PI / 16;
        // Half a pixel taller than the teeth at top and bottom and one pixel wider at the sides,
        // yet inside the inner lip line. Painting the teeth over it later leaves a thin glossy rim
        // around them.
        gloss << centre + QPointF(21 * std::cos(a), (teethHalfHeight + 1.5) * std::sin(a));
        f.teeth << centre + QPointF(20 * std::cos(a), teethHalfHeight * std::sin(a));
    }
    painter.setBrush(kGloss);
    painter.drawPolygon(gloss);
    if (teethHalfHeight > 0) {
        painter.setBrush(QColor(232, 222, 190));
        painter.drawPolygon(f.teeth);
    } else {
        // The loop above fills the polygon even at height 0. Emptied, it contains no point, so no
        // pixel counts as a tooth.
        f.teeth.clear();
    }
    return f;
}

struct Face
{
    // The kit is built from the landmarks and size of this very picture, so the two must stay
    // together.
    QImage picture;
    MakeupKit kit;
};

} // namespace

class TestMakeupKit : public QObject
{
    Q_OBJECT

private slots:
    // Landmarks are found once per face for the whole run: slow in the sanitizer build.
    void initTestCase()
    {
        // Without the model the map stays empty, and the tests that need a detected face skip
        // themselves instead of failing.
        if (!QFile::exists(FaceLandmarks::modelPath()))
            return;
        FaceLandmarks landmarks;
        landmarks.load();
        landmarks.waitForLoaded();
        QVERIFY(landmarks.ready());
        for (const QString& name : {QStringLiteral("Vessa"), QStringLiteral("Grace")}) {
            const QImage picture = faceImage(name + QStringLiteral(".eff"));
            QVERIFY(!picture.isNull());
            const std::optional<FaceDetection> found = landmarks.detect(picture);
            QVERIFY(found.has_value());
            m_faces[name] = Face{picture, MakeupKit(found->Points, picture.size())};
        }
    }

    // Each step, at rising intensity, on both model faces: nothing at 0, more at 100 than at 50,
    // and only inside its own area and never where it does not belong.
    void stepStaysInItsPlace_data()
    {
        QTest::addColumn<QString>("face");
        // Holds a KitStep as an int; the test casts it back.
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("linerWidth");
        QTest::addColumn<bool>("wing");
        QTest::addColumn<TColor>("colour");
        QTest::addColumn<bool>("changes"); // false: nothing to change, as teeth behind closed lips
        const struct
        {
            const char* name;
            KitStep step;
            int width;
            bool wing;
            TColor colour;
        } steps[] = {
            {"blush", KitStep::Blush, 2, false, MakeColorValue(220, 100, 110)},
            {"eyeshadow", KitStep::Eyeshadow, 2, false, MakeColorValue(110, 70, 120)},
            {"eyeliner 1", KitStep::Eyeliner, 1, false, MakeColorValue(20, 20, 25)},
            {"eyeliner 3 winged", KitStep::Eyeliner, 3, true, MakeColorValue(20, 20, 25)},
            {"brows", KitStep::Brows, 2, false, MakeColorValue(80, 55, 40)},
            {"teeth", KitStep::Teeth, 2, false, MakeColorValue(255, 255, 255)},
        };
        for (const char* face : {"Vessa", "Grace"})
            for (const auto& s : steps) {
                // Vessa smiles showing her teeth; Grace keeps her lips closed.
                const bool changes = s.step != KitStep::Teeth || QByteArray(face) == "Vessa";
                QTest::addRow("%s %s", face, s.name) << QString::fromLatin1(face) << int(s.step)
                                                     << s.width << s.wing << s.colour << changes;
            }
    }
    void stepStaysInItsPlace()
    {
        QFETCH(QString, face);
        if (!m_faces.count(face))
            QSKIP("The 68-point landmark model is not installed on this machine.");
        QFETCH(int, step);
        QFETCH(int, linerWidth);
        QFETCH(bool, wing);
        QFETCH(TColor, colour);
        QFETCH(bool, changes);
        const Face& f = m_faces.at(face);
        const FacePoints& p = f.kit.points();
        KitStepSettings settings;
        settings.Step = KitStep(step);
        settings.Colour = colour;
        settings.LinerWidth = linerWidth;
        settings.LinerWing = wing;

        // Taken once, before any intensity is set, so all three intensities below are held to the
        // same mask. The format check matters for the lookup further down, which reads one byte
        // per pixel.
        const QImage area = f.kit.area(settings, f.picture);
        QCOMPARE(area.size(), f.picture.size());
        QCOMPARE(area.format(), QImage::Format_Grayscale8);
        // The eyes are off limits for every step, even for eyeshadow and eyeliner, which work
        // right next to them.
        QList<QPolygonF> forbidden = {outline(p, 36, 41), outline(p, 42, 47)};
        if (settings.Step == KitStep::Blush)
            forbidden << noseOf(p);
        const QPolygonF lips = outline(p, 48, 59), innerLips = outline(p, 60, 67);

        qint64 changed[3] = {};
        const int intensities[3] = {0, 50, 100};
        for (int i = 0; i < 3; ++i) {
            settings.Intensity = intensities[i];
            QImage picture = f.picture;
            f.kit.apply(picture, settings);
            changed[i] = difference(f.picture, picture);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixel(x, y) == f.picture.pixel(x, y))
                        continue;
                    // Whole pixel coordinates are compared with landmark coordinates directly, the
                    // same convention the painted fixture follows with its half-pixel shift.
                    const QPointF at(x, y);
                    const QString where = QStringLiteral("%1,%2").arg(x).arg(y);
                    QVERIFY2(area.constScanLine(y)[x] > 0, qPrintable(where + " outside the area"));
                    for (const QPolygonF& poly : forbidden)
                        QVERIFY2(!poly.containsPoint(at, Qt::OddEvenFill),
                                 qPrintable(where + " on the eyes or the nose"));
                    // The lips are the ring between the outer and the inner line. A changed pixel
                    // inside the inner line passes this check, which leaves room for the teeth.
                    const bool onLips = lips.containsPoint(at, Qt::OddEvenFill) &&
                                        !innerLips.containsPoint(at, Qt::OddEvenFill);
                    QVERIFY2(!onLips, qPrintable(where + " on the lips"));
                    if (settings.Step == KitStep::Teeth)
                        QVERIFY2(innerLips.containsPoint(at, Qt::OddEvenFill),
                                 qPrintable(where + " outside the mouth"));
                }
        }
        QCOMPARE(changed[0], 0);
        // Full intensity is the strictest case for a step that must do nothing, so the comparison
        // at 100 stands for the row.
        if (!changes) {
            QCOMPARE(changed[2], 0);
            return;
        }
        QVERIFY(changed[1] > 0);
        QVERIFY2(changed[2] > changed[1],
                 qPrintable(QStringLiteral("%1 <= %2").arg(changed[2]).arg(changed[1])));
    }

    // Teeth are whitened where they show, and the lips around them never change.
    void teethWhitenAndLipsStay_data()
    {
        QTest::addColumn<double>("teethHalfHeight"); // 0: a closed mouth
        QTest::newRow("open mouth") << 6.0;
        QTest::newRow("closed mouth") << 0.0;
    }
    void teethWhitenAndLipsStay()
    {
        QFETCH(double, teethHalfHeight);
        const MouthFixture f = mouthFixture(teethHalfHeight);
        const MakeupKit kit(f.points, f.picture.size());
        KitStepSettings settings;
        settings.Step = KitStep::Teeth;
        settings.Colour = MakeColorValue(255, 255, 255);
        settings.Intensity = 80;
        QImage picture = f.picture;
        kit.apply(picture, settings);

        int whitened = 0, teeth = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb before = f.picture.pixel(x, y), after = picture.pixel(x, y);
                // The mask drops the alpha byte, so only red, green and blue decide whether a
                // pixel was lip or gloss.
                if ((before & 0xffffff) == (kLips.rgb() & 0xffffff) ||
                    (before & 0xffffff) == (kGloss.rgb() & 0xffffff))
                    QCOMPARE(after, before);
                if (!f.teeth.containsPoint(QPointF(x, y), Qt::OddEvenFill))
                    continue;
                ++teeth;
                // Yellowness is the mean of red and green minus blue. The painted teeth start at
                // (232 + 222) / 2 - 190 = 37, and pure white would be 0. A pixel counts only if it
                // gets lighter and this value falls.
                const QColor b = QColor::fromRgb(before), a = QColor::fromRgb(after);
                // Lighter and less yellow.
                whitened += a.lightness() > b.lightness() &&
                            (a.red() + a.green()) / 2 - a.blue() < (b.red() + b.green()) / 2 - b.blue();
            }
        // A closed mouth must leave the whole picture as it was. For an open one, 200 teeth pixels
        // would need at least 161 whitened, and finding no teeth pixels at all fails too.
        if (teethHalfHeight == 0)
            QCOMPARE(picture, f.picture);
        else
            QVERIFY2(whitened > teeth * 8 / 10,
                     qPrintable(QStringLiteral("%1 of %2").arg(whitened).arg(teeth)));
    }

    // A look is its steps applied one after the other, in its order.
    void lookAppliesItsStepsInOrder()
    {
        QStringList names;
        for (const KitLook& look : KitLooks())
            names << look.Name;
        // Compares names and their order, and comes before the skip so that it also runs without
        // the landmark model. Adding, renaming or moving a look means changing this list.
        QCOMPARE(names, QStringList({"Natural", "Evening", "Smoky eyes", "Bridal", "Fresh"}));
        if (!m_faces.count(QStringLiteral("Vessa")))
            QSKIP("The 68-point landmark model is not installed on this machine.");
        const Face& f = m_faces.at(QStringLiteral("Vessa"));
        for (const KitLook& look : KitLooks()) {
            QImage once = f.picture;
            f.kit.apply(once, look);
            QImage stepByStep = f.picture;
            for (const KitStepSettings& step : look.Steps)
                f.kit.apply(stepByStep, step);
            QVERIFY2(once == stepByStep, qPrintable(look.Name));
            QVERIFY2(once != f.picture, qPrintable(look.Name));
            // Order matters where steps overlap: the reverse order gives another picture.
            QImage reversed = f.picture;
            // This asks something of the looks themselves: one with a single step, or with steps
            // that do not affect each other, would give the same picture both ways and fail.
            for (qsizetype i = look.Steps.size() - 1; i >= 0; --i)
                f.kit.apply(reversed, look.Steps[i]);
            QVERIFY2(once != reversed, qPrintable(look.Name));
        }
    }

private:
    // Filled by initTestCase and only read afterwards. Tests check count() first, because at()
    // throws for a face that is not there.
    std::map<QString, Face> m_faces;
};

// Runs without a GUI application object, which is enough for painting shapes on a QImage. Tests
// that need windows, pixmaps or fonts would need another main macro.
QTEST_GUILESS_MAIN(TestMakeupKit)
#include "tst_makeupkit.moc"
