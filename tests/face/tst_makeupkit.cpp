#include "ColorValue.h"
#include "FaceFile.h"
#include "FaceLandmarks.h"
#include "ImageIO.h"
#include "MakeupKit.h"
#include "TestSkips.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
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
    QPolygonF hull;
    QPolygonF points = outline(p, 27, 35);
    std::sort(points.begin(), points.end(), [](QPointF a, QPointF b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    auto turnsLeft = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x()) > 0;
    };
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype start = hull.size();
        for (QPointF q : points) {
            while (hull.size() >= start + 2 && !turnsLeft(hull[hull.size() - 2], hull.last(), q))
                hull.removeLast();
            hull << q;
        }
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
const QColor kGloss(250, 160, 170);
const QColor kTeeth(232, 222, 190);

MouthFixture mouthFixture(double teethHalfHeight)
{
    MouthFixture f;
    FacePoints& p = f.points;
    for (int i = 0; i <= 16; ++i)
        p[i] = QPointF(40 + i * 10, 120 + 60 * std::sin(i * M_PI / 16));
    const double browsX[10] = {55, 68, 82, 96, 108, 132, 144, 158, 172, 185};
    for (int i = 0; i < 10; ++i)
        p[17 + i] = QPointF(browsX[i], 90);
    for (int i = 27; i <= 35; ++i)
        p[i] = QPointF(120, 110 + (i - 27) * 6);
    const QPointF eyeL[6] = {{65, 115}, {75, 109}, {88, 109}, {98, 115}, {88, 120}, {75, 120}};
    for (int i = 0; i < 6; ++i) {
        p[36 + i] = eyeL[i];
        p[42 + i] = QPointF(240 - eyeL[3 - i % 4].x(), eyeL[i].y());
    }
    const QPointF centre(120, 175);
    for (int i = 0; i < 12; ++i) {
        const double a = M_PI + i * 2 * M_PI / 12;
        p[48 + i] = centre + QPointF(30 * std::cos(a), 12 * std::sin(a));
    }
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI + i * 2 * M_PI / 8;
        p[60 + i] = centre + QPointF(22 * std::cos(a), (teethHalfHeight + 2) * std::sin(a));
    }
    f.picture = QImage(240, 240, QImage::Format_RGB32);
    f.picture.fill(QColor(225, 185, 160));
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
        gloss << centre + QPointF(21 * std::cos(a), (teethHalfHeight + 1.5) * std::sin(a));
        f.teeth << centre + QPointF(20 * std::cos(a), teethHalfHeight * std::sin(a));
    }
    painter.setBrush(kGloss);
    painter.drawPolygon(gloss);
    if (teethHalfHeight > 0) {
        painter.setBrush(kTeeth);
        painter.drawPolygon(f.teeth);
    } else {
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
            {"lipstick", KitStep::Lipstick, 2, false, MakeColorValue(180, 20, 40)},
            {"lip liner", KitStep::LipLiner, 2, false, MakeColorValue(130, 20, 30)},
            {"eye colour", KitStep::EyeColour, 2, false, MakeColorValue(40, 110, 200)},
            {"foundation", KitStep::Foundation, 2, false, MakeColorValue(214, 172, 148)},
            {"mascara", KitStep::Mascara, 2, false, MakeColorValue(10, 8, 10)},
            {"contour", KitStep::Contour, 2, false, MakeColorValue(150, 100, 80)},
            {"highlight", KitStep::Highlight, 2, false, MakeColorValue(255, 240, 225)},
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
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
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

        const QImage area = f.kit.area(settings, f.picture);
        QCOMPARE(area.size(), f.picture.size());
        QCOMPARE(area.format(), QImage::Format_Grayscale8);
        QList<QPolygonF> forbidden = {outline(p, 36, 41), outline(p, 42, 47)};
        if (settings.Step == KitStep::Blush)
            forbidden << noseOf(p);
        const QPolygonF lips = outline(p, 48, 59), innerLips = outline(p, 60, 67);

        // The steps that belong on the lips or in the eyes may change only those.
        const bool forLips =
            settings.Step == KitStep::Lipstick || settings.Step == KitStep::LipLiner;
        const bool forEyes = settings.Step == KitStep::EyeColour;
        auto nearLips = [&](QPointF at) {
            for (double dy = -2; dy <= 2; dy += 1)
                for (double dx = -2; dx <= 2; dx += 1)
                    if (lips.containsPoint(at + QPointF(dx, dy), Qt::OddEvenFill))
                        return true;
            return false;
        };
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
                    const QPointF at(x, y);
                    const QString where = QStringLiteral("%1,%2").arg(x).arg(y);
                    QVERIFY2(area.constScanLine(y)[x] > 0, qPrintable(where + " outside the area"));
                    if (forLips) {
                        QVERIFY2(nearLips(at), qPrintable(where + " off the lips"));
                        continue;
                    }
                    if (forEyes) {
                        // The eye opening is curved between its six points: a pixel's breadth
                        // beyond their straight outline is still the eye.
                        bool inEye = false;
                        for (double dy = -1; dy <= 1; dy += 1)
                            for (double dx = -1; dx <= 1; dx += 1)
                                inEye = inEye ||
                                        forbidden[0].containsPoint(at + QPointF(dx, dy),
                                                                   Qt::OddEvenFill) ||
                                        forbidden[1].containsPoint(at + QPointF(dx, dy),
                                                                   Qt::OddEvenFill);
                        QVERIFY2(inEye, qPrintable(where + " outside the eyes"));
                        continue;
                    }
                    for (const QPolygonF& poly : forbidden)
                        QVERIFY2(!poly.containsPoint(at, Qt::OddEvenFill),
                                 qPrintable(where + " on the eyes or the nose"));
                    const bool onLips = lips.containsPoint(at, Qt::OddEvenFill) &&
                                        !innerLips.containsPoint(at, Qt::OddEvenFill);
                    QVERIFY2(!onLips, qPrintable(where + " on the lips"));
                    if (settings.Step == KitStep::Teeth)
                        QVERIFY2(innerLips.containsPoint(at, Qt::OddEvenFill),
                                 qPrintable(where + " outside the mouth"));
                }
        }
        QCOMPARE(changed[0], 0);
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
                if ((before & 0xffffff) == (kLips.rgb() & 0xffffff) ||
                    (before & 0xffffff) == (kGloss.rgb() & 0xffffff))
                    QCOMPARE(after, before);
                if (!f.teeth.containsPoint(QPointF(x, y), Qt::OddEvenFill))
                    continue;
                ++teeth;
                const QColor b = QColor::fromRgb(before), a = QColor::fromRgb(after);
                // Lighter and less yellow.
                whitened +=
                    a.lightness() > b.lightness() &&
                    (a.red() + a.green()) / 2 - a.blue() < (b.red() + b.green()) / 2 - b.blue();
            }
        if (teethHalfHeight == 0)
            QCOMPARE(picture, f.picture);
        else
            QVERIFY2(whitened > teeth * 8 / 10,
                     qPrintable(QStringLiteral("%1 of %2").arg(whitened).arg(teeth)));
    }

    // Lipstick and liner colour the lips and never the teeth between them, whatever the
    // finish, however far the landmarks' inner lip line falls short of the teeth; gloss lights
    // up where the lips already catch the light, matte tones it down.
    void lipstickNeverOnTheTeeth_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("finish");
        QTest::newRow("matte") << int(KitStep::Lipstick) << int(LipFinish::Matte);
        QTest::newRow("satin") << int(KitStep::Lipstick) << int(LipFinish::Satin);
        QTest::newRow("gloss") << int(KitStep::Lipstick) << int(LipFinish::Gloss);
        QTest::newRow("liner") << int(KitStep::LipLiner) << int(LipFinish::Satin);
    }
    void lipstickNeverOnTheTeeth()
    {
        QFETCH(int, step);
        QFETCH(int, finish);
        MouthFixture f = mouthFixture(6.0);
        // A wide smile whose landmarks' inner line lies almost closed, well inside the teeth.
        for (int i = 0; i < 8; ++i) {
            const double a = M_PI + i * 2 * M_PI / 8;
            f.points[60 + i] = QPointF(120, 175) + QPointF(12 * std::cos(a), 1.5 * std::sin(a));
        }
        const MakeupKit kit(f.points, f.picture.size());
        KitStepSettings settings;
        settings.Step = KitStep(step);
        settings.Colour = MakeColorValue(120, 20, 160);
        settings.Intensity = 100;
        settings.Finish = LipFinish(finish);
        QImage picture = f.picture;
        kit.apply(picture, settings);
        int lipPixels = 0, coloured = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QPointF at(x, y);
                if (f.picture.pixel(x, y) == kTeeth.rgb()) {
                    QVERIFY2(picture.pixel(x, y) == f.picture.pixel(x, y),
                             qPrintable(QString("tooth %1,%2 coloured").arg(x).arg(y)));
                    continue;
                }
                if (f.picture.pixel(x, y) != kLips.rgb())
                    continue;
                ++lipPixels;
                // Towards the lipstick's violet: bluer than the red lips were.
                coloured += qBlue(picture.pixel(x, y)) > qBlue(f.picture.pixel(x, y)) + 10;
            }
        QVERIFY(lipPixels > 300);
        if (settings.Step == KitStep::Lipstick)
            QVERIFY2(coloured * 10 >= lipPixels * 9,
                     qPrintable(QString("%1 of %2").arg(coloured).arg(lipPixels)));
        else // the liner is a line along the edge, not the whole lip
            QVERIFY2(coloured > 20 && coloured * 2 < lipPixels,
                     qPrintable(QString("%1 of %2").arg(coloured).arg(lipPixels)));
        if (settings.Step != KitStep::Lipstick)
            return;
        // The glossy band of the fixture's lips, compared with satin.
        KitStepSettings satin = settings;
        satin.Finish = LipFinish::Satin;
        QImage satinPicture = f.picture;
        kit.apply(satinPicture, satin);
        qint64 lighter = 0;
        int shiny = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (f.picture.pixel(x, y) == kGloss.rgb()) {
                    ++shiny;
                    lighter += qGray(picture.pixel(x, y)) - qGray(satinPicture.pixel(x, y));
                }
        QVERIFY(shiny > 20);
        if (settings.Finish == LipFinish::Gloss)
            QVERIFY2(lighter > 15 * shiny, qPrintable(QString::number(double(lighter) / shiny)));
        else if (settings.Finish == LipFinish::Matte)
            QVERIFY2(lighter < -3 * shiny, qPrintable(QString::number(double(lighter) / shiny)));
    }

    // Eye colour recolours the iris as a coloured lens does: its pattern of light and dark and
    // its catch-light stay, the white of the eye and the pupil keep their colour.
    void eyeColourKeepsTheIris()
    {
        MouthFixture f = mouthFixture(0.0);
        const FacePoints& p = f.points;
        QPolygonF opening;
        for (int i = 36; i < 42; ++i)
            opening << p[i];
        const QPointF centre(81.5, 115);
        const double radius = 0.225 * QLineF(p[36], p[39]).length();
        {
            QPainter painter(&f.picture);
            QPainterPath eye;
            eye.addPolygon(opening);
            painter.setClipPath(eye);
            painter.fillRect(f.picture.rect(), QColor(236, 232, 228));
            painter.setClipping(false);
        }
        // An iris of brown spokes, a black pupil and a white catch-light.
        for (int y = 100; y < 130; ++y)
            for (int x = 60; x < 105; ++x) {
                const QPointF d = QPointF(x, y) - centre;
                const double r = std::hypot(d.x(), d.y());
                if (r > radius || !opening.containsPoint(QPointF(x, y), Qt::OddEvenFill))
                    continue;
                const int spoke = int(std::lround(std::atan2(d.y(), d.x()) * 6)) % 2 ? 30 : 0;
                f.picture.setPixel(x, y,
                                   r < radius * 0.35 ? qRgb(12, 10, 10)
                                                     : qRgb(110 + spoke, 70 + spoke, 40 + spoke));
            }
        f.picture.setPixel(83, 113, qRgb(255, 255, 255));
        const MakeupKit kit(p, f.picture.size());
        KitStepSettings settings;
        settings.Step = KitStep::EyeColour;
        settings.Colour = MakeColorValue(50, 120, 210);
        settings.Intensity = 100;
        QImage picture = f.picture;
        kit.apply(picture, settings);
        QCOMPARE(picture.pixel(83, 113), f.picture.pixel(83, 113));
        int iris = 0, bluer = 0;
        double before = 0, after = 0, beforeSq = 0, afterSq = 0;
        for (int y = 100; y < 130; ++y)
            for (int x = 60; x < 105; ++x) {
                const QPointF at(x, y);
                if (!opening.containsPoint(at, Qt::OddEvenFill))
                    continue;
                const double r = QLineF(at, centre).length();
                if (r > radius + 1.5) {
                    QCOMPARE(picture.pixel(x, y), f.picture.pixel(x, y));
                    continue;
                }
                if (r < radius * 0.25 || r > radius - 1 || QPoint(x, y) == QPoint(83, 113))
                    continue;
                ++iris;
                const QRgb a = picture.pixel(x, y), b = f.picture.pixel(x, y);
                bluer += qBlue(a) > qRed(a) && qBlue(b) < qRed(b);
                before += qGray(b);
                beforeSq += qGray(b) * qGray(b);
                after += qGray(a);
                afterSq += qGray(a) * qGray(a);
            }
        QVERIFY(iris > 20);
        QVERIFY2(bluer * 10 >= iris * 8, qPrintable(QString("%1 of %2").arg(bluer).arg(iris)));
        // The spokes still show.
        const double spreadBefore = std::sqrt(beforeSq / iris - std::pow(before / iris, 2));
        const double spreadAfter = std::sqrt(afterSq / iris - std::pow(after / iris, 2));
        QVERIFY2(spreadAfter > 0.5 * spreadBefore,
                 qPrintable(QString("%1 from %2").arg(spreadAfter).arg(spreadBefore)));
        // The pupil stays dark.
        QVERIFY(qGray(picture.pixel(81, 115)) < 40);
    }

    // Foundation evens out blotches and keeps the pores: the broad tone of the skin is evened,
    // its finest detail stays, and nothing changes in the eyes or on the lips.
    void foundationKeepsThePores()
    {
        MouthFixture f = mouthFixture(0.0);
        const FacePoints& p = f.points;
        QPolygonF face = outline(p, 0, 16);
        for (int i = 26; i >= 17; --i)
            face << p[i];
        uint32_t seed = 11;
        QImage skin = f.picture;
        for (int y = 0; y < skin.height(); ++y)
            for (int x = 0; x < skin.width(); ++x) {
                if (skin.pixel(x, y) != QColor(225, 185, 160).rgb())
                    continue;
                seed = seed * 1103515245u + 12345u;
                const int pore = int((seed >> 16) % 13) - 6;
                // Blotches some twelve pixels across.
                const int blotch = int(12 * std::sin(x / 6.0) * std::sin(y / 5.0));
                skin.setPixel(
                    x, y,
                    qRgb(225 + blotch + pore, 185 + blotch / 2 + pore, 160 + blotch / 2 + pore));
            }
        const MakeupKit kit(p, skin.size());
        KitStepSettings settings;
        settings.Step = KitStep::Foundation;
        settings.Colour = MakeColorValue(222, 180, 156);
        settings.Intensity = 100;
        QImage picture = skin;
        kit.apply(picture, settings);
        // Measured on the cheek: blotches are the broad ups and downs, pores the difference
        // between a pixel and its right-hand neighbour.
        auto measure = [&](const QImage& im, double& blotches, double& pores) {
            blotches = pores = 0;
            int n = 0;
            for (int y = 135; y < 160; ++y)
                for (int x = 60; x < 90; ++x) {
                    double mean = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            mean += qRed(im.pixel(x + dx, y + dy));
                    blotches += std::abs(mean / 25 - 225);
                    pores += std::abs(qRed(im.pixel(x, y)) - qRed(im.pixel(x + 1, y)));
                    ++n;
                }
            blotches /= n;
            pores /= n;
        };
        double blotchesBefore, poresBefore, blotchesAfter, poresAfter;
        measure(skin, blotchesBefore, poresBefore);
        measure(picture, blotchesAfter, poresAfter);
        QVERIFY2(blotchesAfter < 0.7 * blotchesBefore,
                 qPrintable(QString("%1 from %2").arg(blotchesAfter).arg(blotchesBefore)));
        QVERIFY2(poresAfter > 0.75 * poresBefore,
                 qPrintable(QString("%1 from %2").arg(poresAfter).arg(poresBefore)));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QPointF at(x, y);
                // The lips, the eyes, and beyond the jaw line below the ears (above them lie the
                // temples and the forehead).
                const bool beyondJaw = y > 120 && !face.containsPoint(at, Qt::OddEvenFill);
                if (f.lips.containsPoint(at, Qt::OddEvenFill) ||
                    outline(p, 36, 41).containsPoint(at, Qt::OddEvenFill) || beyondJaw)
                    QVERIFY2(picture.pixel(x, y) == skin.pixel(x, y),
                             qPrintable(QString("%1,%2 changed").arg(x).arg(y)));
            }
    }

    // "Surprise me" draws from palettes that suit the skin: deep skin gets deeper lip colours
    // than light skin; each draw is a whole look of the kit's steps.
    void surpriseSuitsTheSkin()
    {
        bool whole = true;
        auto lipLightness = [&whole](const SkinTone& skin) {
            int total = 0;
            for (uint32_t seed = 1; seed <= 40; ++seed) {
                uint32_t state = seed;
                auto random = [&state](int n) {
                    state = state * 1103515245u + 12345u;
                    return int((state >> 16) % uint32_t(n));
                };
                const KitLook look = SurpriseLook(skin, random);
                bool lipstick = false;
                for (const KitStepSettings& step : look.Steps) {
                    whole = whole && step.Intensity > 0 && step.Intensity <= 100;
                    if (step.Step != KitStep::Lipstick)
                        continue;
                    lipstick = true;
                    const TColor c = step.Colour;
                    total += (RedOf(c) * 77 + GreenOf(c) * 151 + BlueOf(c) * 28) >> 8;
                }
                whole = whole && lipstick && look.Steps.size() >= 5;
            }
            return total / 40;
        };
        const SkinTone light{qRgb(236, 200, 182), 208, true};
        const SkinTone deep{qRgb(110, 70, 52), 80, true};
        const int deepLips = lipLightness(deep), lightLips = lipLightness(light);
        QVERIFY2(deepLips + 15 < lightLips,
                 qPrintable(QString("%1 %2").arg(deepLips).arg(lightLips)));
        QVERIFY(whole);
        if (!m_faces.count(QStringLiteral("Vessa")))
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
        const Face& f = m_faces.at(QStringLiteral("Vessa"));
        const SkinTone measured = f.kit.skinTone(f.picture);
        QVERIFY2(measured.Lightness > 150, qPrintable(QString::number(measured.Lightness)));
    }

    // A look is its steps applied one after the other, in its order.
    void lookAppliesItsStepsInOrder()
    {
        QStringList names;
        for (const KitLook& look : KitLooks())
            names << look.Name;
        QCOMPARE(names,
                 QStringList({"Natural", "Evening", "Smoky eyes", "Bridal", "Fresh", "Bold lips"}));
        if (!m_faces.count(QStringLiteral("Vessa")))
            LUMISAGE_SKIP_OR_FAIL("The 68-point landmark model is not installed on this machine.");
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
