// The random show: one look from the face file, its draws and ranges, and the timed form.
#include "ColorValue.h"
#include "FaceFile.h"
#include "InstallLayout.h"
#include "RandomShow.h"
#include "TMakeup.h"
#include "TestContext.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Grey 100 leaves room on both sides: tints run from -50 to +99, so a tinted channel stays within
// 50 to 199, never clips, and the draw can be computed back from the pixel.
constexpr int kGrey = 100;

// Regions of the test face: two eyes and the lips, as rectangles.
void setRect(TRegionPolygon& polygon, int left, int top, int right, int bottom)
{
    polygon.Defined = 1;
    polygon.Count = 4;
    // The corners go round the rectangle in order, so that neighbouring points form its edges.
    polygon.Points[0] = {left, top};
    polygon.Points[1] = {right, top};
    polygon.Points[2] = {right, bottom};
    polygon.Points[3] = {left, bottom};
}

// A plain face file: the region record and a lossless picture of one grey.
bool writeFace(const QString& path, TColor lipLine)
{
    // Zeroed first, so regions not set below keep Defined at 0.
    TRegionRecord record{};
    record.LipLineColor = lipLine;
    setRect(record.Regions[0], 5, 5, 15, 15);
    setRect(record.Regions[1], 30, 5, 40, 15);
    setRect(record.Regions[2], 10, 30, 40, 45);
    QImage face(50, 60, QImage::Format_RGB32);
    face.fill(qRgb(kGrey, kGrey, kGrey));
    // The file is the record's raw bytes with the picture directly behind them, so the record's
    // layout in memory is also its layout on disk.
    QByteArray bytes(reinterpret_cast<const char*>(&record), sizeof record);
    QBuffer buffer(&bytes);
    // Append puts the PNG after the record already in the array instead of over it.
    buffer.open(QIODevice::Append);
    if (!face.save(&buffer, "PNG"))
        return false;
    QFile file(path);
    // Comparing with the full size makes a short write count as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The arguments of one ApplyHairTint call, kept unclipped so that the range checks see exactly
// what was passed.
struct Tint
{
    int red, green, blue;
};

// The main window as the random show sees it, with a real make-up view and a recording hair
// overlay.
class FakeHost : public RandomShowHost
{
public:
    TMakeup makeup;
    QString faceFile;
    QStringList calls;
    QStringList hairstyles;
    QList<Tint> tints;
    int reloads = 0;
    int defaultColours = 0;
    // Not owned, and set only after the RandomShow exists, since its constructor needs the host.
    // While it is null, ReloadFace leaves RandomMakeupApplied alone.
    RandomShow* show = nullptr;

    void ShowHairstylePage() override { calls << QStringLiteral("page"); }
    bool LoadFaceQuietly() override
    {
        // Logged before the load, so a failed load still leaves "face" in the list.
        calls << QStringLiteral("face");
        return makeup.LoadFace(faceFile);
    }
    TMakeup& Makeup() override { return makeup; }
    void LoadHairstyle(const QString& fileName) override
    {
        calls << QStringLiteral("hair");
        hairstyles << fileName;
    }
    void UndoHairProcessing() override { calls << QStringLiteral("undo"); }
    void ApplyHairTint(int red, int green, int blue) override
    {
        calls << QStringLiteral("tint");
        tints.append({red, green, blue});
    }
    void ShowHairOverlay() override { calls << QStringLiteral("show"); }
    // Counted rather than added to calls. The flag is cleared only when the face really loads,
    // because otherwise the make-up is still on the picture.
    void ReloadFace() override
    {
        ++reloads;
        if (makeup.LoadFace(faceFile) && show)
            show->RandomMakeupApplied = false;
    }
    void RestoreDefaultHairColor() override { ++defaultColours; }
};

// A drawn lip line has green 0 and equal red and blue, so (1, 2, 3) can never be a drawn colour.
// Finding it after a look means that the look drew no line.
constexpr TColor kFileLipLine = MakeColorValue(1, 2, 3);

} // namespace

// Each test builds its own context, host and show, so nothing carries over. The sampled pixels
// follow the rectangles in writeFace: (10, 10) and (35, 10) lie in the eyes, (25, 38) in the lips,
// (10, 38) on their left edge, and (48, 2) and (25, 55) outside all three.
class TestRandomShow : public QObject
{
    Q_OBJECT

private slots:
    void oneLookInOrder();
    void rangesOverManySeeds();
    void drawOrder();
    void startsFromTheFaceFile();
    void faceThatCannotBeLoaded();
    void makeupPageReloadKeepsHairstyle();
    void timedShow();
};

void TestRandomShow::oneLookInOrder()
{
    TestContext t(7);
    FakeHost host;
    host.faceFile = t.path(QStringLiteral("Faces/Test.mff"));
    QVERIFY(t.makeDir(QStringLiteral("Faces")));
    QVERIFY(writeFace(host.faceFile, kFileLipLine));
    RandomShow show(t, host);
    QVERIFY(!show.Timer1->isActive());

    show.tbRandomShowClick();
    // Comparing the whole list fixes order and count together: a missing, repeated or swapped host
    // call fails.
    QCOMPARE(host.calls, (QStringList{"page", "face", "hair", "undo", "tint", "show"}));
    QVERIFY(show.RandomMakeupApplied);
    QCOMPARE(host.hairstyles.size(), 1);
    QCOMPARE(host.hairstyles.first(), show.lastHairstyleFile());
}

// One show and one host serve all 300 looks. The offsets from grey can be checked each time only
// because every look loads the face anew; otherwise the tints would add up.
void TestRandomShow::rangesOverManySeeds()
{
    TestContext t;
    FakeHost host;
    host.faceFile = t.path(QStringLiteral("Test.mff"));
    QVERIFY(writeFace(host.faceFile, kFileLipLine));
    RandomShow show(t, host);

    // Accepts 000 to 029. The second group holds the last two digits, so "017" gives 17.
    const QRegularExpression name(QStringLiteral("^(Short|Medium|Long|Char)/0([0-2][0-9])\\.jpg$"));
    QSet<QString> categories;
    QSet<int> numbers;
    int lipLines = 0;
    const int looks = 300;
    for (int seed = 1; seed <= looks; ++seed) {
        // Multiplying by an odd constant modulo 2^32 keeps the seeds distinct and spreads them
        // out, so neighbouring looks do not start from neighbouring seeds. Unsigned overflow is
        // well defined here.
        t.random.setSeed(uint32_t(seed) * 2654435761u);
        QVERIFY(show.ShowRandomLook());
        const QImage& face = host.makeup.picture();

        // The picture was grey 100; a tint adds (colour - 50) to each channel.
        const QRgb eye = face.pixel(10, 10);
        // Both eyes take the same colour, from a single set of draws.
        QCOMPARE(face.pixel(35, 10), eye);
        for (int channel : {qRed(eye), qGreen(eye), qBlue(eye)}) {
            // Undoes the tint: a pixel of 50 gives 0 and one of 199 gives 149, the limits of a
            // draw from 150 values.
            QVERIFY2(channel - kGrey + 50 >= 0 && channel - kGrey + 50 <= 149,
                     qPrintable(QString::number(channel)));
        }
        const QRgb lips = face.pixel(25, 38);
        for (int channel : {qRed(lips), qGreen(lips), qBlue(lips)})
            QVERIFY(channel - kGrey + 50 >= 0 && channel - kGrey + 50 <= 99);

        const TColor line = host.makeup.Regions.LipLineColor;
        if (line != kFileLipLine) {
            ++lipLines;
            QCOMPARE(GreenOf(line), 0);
            QCOMPARE(RedOf(line), BlueOf(line));
            QVERIFY(RedOf(line) <= 99);
            QCOMPARE(face.pixel(10, 38), ToQRgb(line)); // on the lips' outline
        }

        const QString file = show.lastHairstyleFile();
        QVERIFY(file.startsWith(t.installDir()));
        // The pattern is anchored and has no leading separator, so this relies on installDir()
        // ending with one.
        const QString relative = QDir::fromNativeSeparators(file.mid(t.installDir().size()));
        const auto match = name.match(relative);
        QVERIFY2(match.hasMatch(), qPrintable(relative));
        categories.insert(match.captured(1));
        numbers.insert(match.captured(2).toInt());

        // The list grows by one tint per look, so the last entry belongs to this seed.
        const Tint& tint = host.tints.constLast();
        QVERIFY(tint.red >= 50 && tint.red <= 99);
        QVERIFY(tint.green >= 0 && tint.green <= 59);
        QVERIFY(tint.blue >= 0 && tint.blue <= 39);
    }
    // Every category but "Male" and every number 0..29 come up; about half the looks draw a
    // lip line.
    QCOMPARE(categories.size(), 4);
    // With 300 even draws, the chance of missing at least one of 30 numbers is about one in a
    // thousand. The seeds are fixed, so the outcome is the same on every run.
    QCOMPARE(numbers.size(), 30);
    // About 150 lines are expected; the bounds let through 76 to 224.
    QVERIFY2(lipLines > looks / 4 && lipLines < looks * 3 / 4,
             qPrintable(QString::number(lipLines)));
}

void TestRandomShow::drawOrder()
{
    // Replays the documented order of draws on a second generator with the same seed: eyes
    // (blue, green, red), lipstick (blue, green, red), the lip-line draw and its shade, the
    // category, the number, then the hair colour (red, green, blue).
    for (uint32_t seed : {11u, 12u, 13u, 14u, 99u}) {
        TestContext t(seed);
        FakeHost host;
        host.faceFile = t.path(QStringLiteral("Test.mff"));
        QVERIFY(writeFace(host.faceFile, kFileLipLine));
        RandomShow show(t, host);
        QVERIFY(show.ShowRandomLook());

        // The replay stays in step only if nothing draws from the context's generator before the
        // look.
        RandomSource replay(seed);
        // Each declarator is finished before the next one starts, so the draws come in the written
        // order. As arguments of a single call their order would be unspecified.
        const int eyeB = replay.next(150), eyeG = replay.next(150), eyeR = replay.next(150);
        const int lipB = replay.next(100), lipG = replay.next(100), lipR = replay.next(100);
        const bool lipLine = replay.next(10) < 5;
        // The shade is drawn only when there is a line. An unconditional draw would shift every
        // later value.
        const int shade = lipLine ? replay.next(100) : -1;
        // next(4) gives 0 to 3, so the category is 1 to 4 and 0 is never asked for.
        const int category = replay.next(4) + 1;
        const int number = replay.next(30);
        const int red = replay.next(50) + 50, green = replay.next(60), blue = replay.next(40);

        const QImage& face = host.makeup.picture();
        QCOMPARE(face.pixel(10, 10), qRgb(kGrey + eyeR - 50, kGrey + eyeG - 50, kGrey + eyeB - 50));
        QCOMPARE(face.pixel(25, 38), qRgb(kGrey + lipR - 50, kGrey + lipG - 50, kGrey + lipB - 50));
        QCOMPARE(host.makeup.Regions.LipLineColor,
                 lipLine ? MakeColorValue(shade, 0, shade) : kFileLipLine);
        QCOMPARE(show.lastHairstyleFile(),
                 InstallLayout::HairstyleFileName(t.installDir(), category, number));
        QCOMPARE(host.tints.size(), 1);
        QCOMPARE(host.tints[0].red, red);
        QCOMPARE(host.tints[0].green, green);
        QCOMPARE(host.tints[0].blue, blue);
    }
}

void TestRandomShow::startsFromTheFaceFile()
{
    TestContext t(3);
    FakeHost host;
    host.faceFile = t.path(QStringLiteral("Test.mff"));
    QVERIFY(writeFace(host.faceFile, kFileLipLine));
    RandomShow show(t, host);
    QVERIFY(show.ShowRandomLook());
    // Paint over the face, as the user or an earlier look would.
    host.makeup.picture().fill(qRgb(0, 0, 0));
    host.makeup.saveUndo();
    QVERIFY(show.ShowRandomLook());
    // No make-up reaches these two points, so grey instead of black shows that the second look
    // began from the file.
    QCOMPARE(host.makeup.picture().pixel(48, 2), qRgb(kGrey, kGrey, kGrey));
    QCOMPARE(host.makeup.picture().pixel(25, 55), qRgb(kGrey, kGrey, kGrey));
}

void TestRandomShow::faceThatCannotBeLoaded()
{
    TestContext t;
    FakeHost host;
    host.faceFile = t.path(QStringLiteral("Missing.mff"));
    RandomShow show(t, host);
    show.tbRandomShowClick();
    // The look stops at the failed load: no hairstyle is loaded and no tint applied.
    QCOMPARE(host.calls, (QStringList{"page", "face"}));
    QVERIFY(!show.RandomMakeupApplied);
    QVERIFY(host.tints.isEmpty());
    // The failure stays silent, which a timed show needs if it is not to stack up messages.
    QCOMPARE(t.dialogs.calls.size(), 0);
}

void TestRandomShow::makeupPageReloadKeepsHairstyle()
{
    TestContext t(5);
    FakeHost host;
    host.faceFile = t.path(QStringLiteral("Test.mff"));
    QVERIFY(writeFace(host.faceFile, kFileLipLine));
    RandomShow show(t, host);
    host.show = &show;
    QVERIFY(show.ShowRandomLook());
    QVERIFY(show.RandomMakeupApplied);
    // Holds as long as the seed does not draw 50 for all three eye channels, which would leave the
    // grey unchanged.
    QVERIFY(host.makeup.picture().pixel(10, 10) != qRgb(kGrey, kGrey, kGrey));
    const QString hairstyle = show.lastHairstyleFile();
    const int tints = host.tints.size();

    // What opening the Make-up page does while the flag is set: the face reload.
    host.ReloadFace();
    QVERIFY(!show.RandomMakeupApplied);
    QCOMPARE(host.makeup.picture().pixel(10, 10), qRgb(kGrey, kGrey, kGrey));
    QCOMPARE(host.makeup.picture().pixel(25, 38), qRgb(kGrey, kGrey, kGrey));
    // The hairstyle and its random colour were not touched.
    QCOMPARE(show.lastHairstyleFile(), hairstyle);
    QCOMPARE(host.tints.size(), tints);
    // Only the end of a timed show restores the default hair colour; a reload by itself does not.
    QCOMPARE(host.defaultColours, 0);
}

// Calls Timer1Timer directly instead of waiting, so the test does not depend on the timer's
// interval. The second round checks that a finished show can be started again from zero.
void TestRandomShow::timedShow()
{
    TestContext t(9);
    FakeHost host;
    host.faceFile = t.path(QStringLiteral("Test.mff"));
    QVERIFY(writeFace(host.faceFile, kFileLipLine));
    RandomShow show(t, host);
    host.show = &show;
    QToolButton button;
    show.setButton(&button);

    for (int round = 0; round < 2; ++round) {
        host.tints.clear();
        host.reloads = 0;
        host.defaultColours = 0;
        show.SlideShowClick();
        QCOMPARE(show.RandomShowTicks, 0);
        QVERIFY(show.Timer1->isActive());
        for (int tick = 1; tick <= 8; ++tick) {
            show.Timer1Timer();
            QCOMPARE(show.RandomShowTicks, tick);
            QVERIFY(show.Timer1->isActive());
            // The button blinks: down on odd ticks, up on even ones.
            QCOMPARE(button.isDown(), tick % 2 == 1);
            QVERIFY(show.RandomMakeupApplied);
        }
        QCOMPARE(host.reloads, 0);
        // The ninth call ends the show: the timer stops, the face is reloaded and the default
        // colour restored once each, and the button is up although nine is odd.
        show.Timer1Timer();
        QVERIFY(!show.Timer1->isActive());
        // Counts the tints of the starting click and the nine timer calls together.
        QCOMPARE(host.tints.size(), 9);
        QCOMPARE(host.reloads, 1);
        QCOMPARE(host.defaultColours, 1);
        QVERIFY(!button.isDown());
        // FakeHost clears the flag during the reload, through host.show.
        QVERIFY(!show.RandomMakeupApplied);
        QCOMPARE(host.makeup.picture().pixel(10, 10), qRgb(kGrey, kGrey, kGrey));
    }
}

QTEST_MAIN(TestRandomShow)
#include "tst_randomshow.moc"
