// The model faces' rebuilt foreheads read as skin: in the rebuilt area the fine detail is as
// strong as on the photographed cheeks (no flat painted dome, no noise far rougher than skin),
// and where it meets the photographed skin there is no seam: a step across the edge of the area
// is on average no larger than a step between neighbouring pixels of photographed skin.
//
// The generator leaves beside each face a grey picture of its areas: 255 rebuilt, 128 the
// photographed cheeks, 192 the photographed forehead, 64 other photographed face, 0 carved away.
#include "FaceFile.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

enum Area : int
{
    Carved = 0,
    OtherFace = 64,
    Cheek = 128,
    Forehead = 192,
    Rebuilt = 255
};

struct Lightness
{
    int width = 0;
    int height = 0;
    std::vector<double> values;
    double operator()(int x, int y) const { return values[size_t(y) * width + x]; }
};

Lightness lightnessOf(const QImage& picture)
{
    Lightness l{picture.width(), picture.height(), {}};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            l.values.push_back(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c));
        }
    return l;
}

struct Measures
{
    double rebuiltDetail = 0;  // variance of the high-pass in the rebuilt area
    double cheekDetail = 0;    // and on the photographed cheeks
    double foreheadDetail = 0; // and on the photographed forehead
    double seamStep = 0;       // mean step across the edge of the rebuilt area
    double skinStep = 0;       // mean step between neighbours inside photographed skin
    double rebuiltStep = 0;    // and inside the rebuilt area
    int rebuiltPixels = 0;
    int seamPairs = 0;
};

// High-pass: the lightness minus its 5 x 5 box mean, wherever the box lies on the face.
Measures measure(const QImage& face, const QImage& areas)
{
    const Lightness l = lightnessOf(face);
    auto area = [&](int x, int y) {
        return (x < 0 || y < 0 || x >= areas.width() || y >= areas.height())
                   ? int(Carved)
                   : int(areas.constScanLine(y)[x]);
    };
    double sum[3] = {0, 0, 0};
    double sum2[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const int which = area(x, y) == Rebuilt    ? 0
                              : area(x, y) == Cheek    ? 1
                              : area(x, y) == Forehead ? 2
                                                       : -1;
            if (which < 0)
                continue;
            double mean = 0;
            bool onFace = true;
            for (int dy = -2; dy <= 2 && onFace; ++dy)
                for (int dx = -2; dx <= 2 && onFace; ++dx) {
                    onFace = area(x + dx, y + dy) != Carved;
                    if (onFace)
                        mean += l(x + dx, y + dy) / 25;
                }
            if (!onFace)
                continue;
            const double high = l(x, y) - mean;
            sum[which] += high;
            sum2[which] += high * high;
            ++count[which];
        }
    }
    auto variance = [&](int i) {
        return count[i] > 1 ? sum2[i] / count[i] - std::pow(sum[i] / count[i], 2) : 0.0;
    };
    Measures m;
    m.rebuiltDetail = variance(0);
    m.cheekDetail = variance(1);
    m.foreheadDetail = variance(2);
    m.rebuiltPixels = count[0];

    double seam = 0;
    double skin = 0;
    int skinPairs = 0;
    double inside = 0;
    int insidePairs = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            for (const QPoint d : {QPoint(1, 0), QPoint(0, 1)}) {
                const int a = area(x, y);
                const int b = area(x + d.x(), y + d.y());
                if (a == Carved || b == Carved)
                    continue;
                const double step = std::abs(l(x, y) - l(x + d.x(), y + d.y()));
                if ((a == Rebuilt) != (b == Rebuilt)) {
                    seam += step;
                    ++m.seamPairs;
                }
                if (a == Rebuilt && b == Rebuilt) {
                    inside += step;
                    ++insidePairs;
                }
                const bool skinA = a == Cheek || a == Forehead;
                const bool skinB = b == Cheek || b == Forehead;
                if (skinA && skinB) {
                    skin += step;
                    ++skinPairs;
                }
            }
        }
    }
    m.seamStep = m.seamPairs > 0 ? seam / m.seamPairs : 0;
    m.skinStep = skinPairs > 0 ? skin / skinPairs : 0;
    m.rebuiltStep = insidePairs > 0 ? inside / insidePairs : 0;
    return m;
}

} // namespace

class ModelSkinTest : public QObject
{
    Q_OBJECT

private slots:
    void rebuiltForeheadReadsAsSkin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Vessa") << QStringLiteral("Vessa");
        QTest::newRow("Grace") << QStringLiteral("Grace");
    }

    void rebuiltForeheadReadsAsSkin()
    {
        QFETCH(QString, name);
        TRegionRecord record{};
        QByteArray payload;
        QVERIFY(ReadFaceFile(QStringLiteral(LUMISAGE_STAGE_DIR "/Faces/%1.eff").arg(name), record,
                             payload));
        const QImage face = QImage::fromData(payload).convertToFormat(QImage::Format_RGB32);
        const QImage areas =
            QImage(QDir(QStringLiteral(LUMISAGE_FACE_AREAS)).filePath(name + "-areas.png"))
                .convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(areas.size(), face.size());

        const Measures m = measure(face, areas);
        qInfo("%s: detail rebuilt %.2f, cheeks %.2f (ratio %.2f), photographed forehead %.2f; over "
              "%d pixels; step across "
              "the seam %.2f over %d pairs, inside photographed skin %.2f, inside the rebuilt area "
              "%.2f",
              qPrintable(name), m.rebuiltDetail, m.cheekDetail, m.rebuiltDetail / m.cheekDetail,
              m.foreheadDetail, m.rebuiltPixels, m.seamStep, m.seamPairs, m.skinStep,
              m.rebuiltStep);
        // The rebuilt forehead reaches from the hair line up to the hairline: a good part of
        // the forehead, with a seam along its whole width.
        QVERIFY2(m.rebuiltPixels > 1500, qPrintable(QString::number(m.rebuiltPixels)));
        QVERIFY2(m.seamPairs > 80, qPrintable(QString::number(m.seamPairs)));
        QVERIFY(m.cheekDetail > 0);
        const double ratio = m.rebuiltDetail / m.cheekDetail;
        QVERIFY2(ratio >= 0.5 && ratio <= 2.0, qPrintable(QString::number(ratio)));
        QVERIFY2(m.seamStep <= m.skinStep,
                 qPrintable(QStringLiteral("%1 > %2").arg(m.seamStep).arg(m.skinStep)));
    }
};

QTEST_GUILESS_MAIN(ModelSkinTest)
#include "tst_modelskin.moc"
