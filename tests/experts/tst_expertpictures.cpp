/*
 * Checks the picture and file-name helpers behind the expert windows without opening a window.
 * Pictures are built in memory with colours that give away each pixel's position, passed through a
 * helper and compared with a result worked out separately. Path and numbering helpers get literal
 * strings or a temporary folder filled for each row. Qt Test calls a function ending in _data
 * first and then runs its partner once per row, so column names and types have to agree between
 * the two.
 */
#include "ExpertPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestExpertPictures : public QObject
{
    Q_OBJECT

private slots:
    void copyOverlap_data();
    void copyOverlap();
    void copyOverlapKeepsTargetOutsideOverlap();
    void carvingMaskLeavesItsBottomLeftColour();
    void changeFileExt_data();
    void changeFileExt();
    void nextHairstyleNumber_data();
    void nextHairstyleNumber();
    void hairstylePath_data();
    void hairstylePath();
    void shapeFiles();
};

namespace {

// Pixel (x, y) of the source holds a colour made of its coordinates.
QImage coordinatePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // qRgb keeps eight bits per channel, so colours are unique only up to 256 pixels a side; the
    // largest source here is 200 by 200. The fixed blue of 7 keeps source pixels different from
    // the white expected where nothing is copied.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

} // namespace

void TestExpertPictures::copyOverlap_data()
{
    QTest::addColumn<QRect>("sourceBounds");
    QTest::addColumn<QRect>("targetBounds");
    QTest::addColumn<QRect>("covered"); // in parent coordinates

    QTest::newRow("source inside target")
        << QRect(20, 30, 40, 50) << QRect(10, 10, 100, 100) << QRect(20, 30, 40, 50);
    QTest::newRow("target inside source")
        << QRect(0, 0, 200, 200) << QRect(10, 20, 30, 40) << QRect(10, 20, 30, 40);
    // The source starts at (50, 60) and the target ends at x 79 and y 89, which leaves 30 by 30
    // shared pixels.
    QTest::newRow("partial overlap")
        << QRect(50, 60, 100, 100) << QRect(0, 0, 80, 90) << QRect(50, 60, 30, 30);
    // The source ends at x 19 and y 19, so 20 by 20 pixels are shared, and target pixel (0, 0)
    // comes from source pixel (30, 40).
    QTest::newRow("source left of target")
        << QRect(-30, -40, 50, 60) << QRect(0, 0, 40, 40) << QRect(0, 0, 20, 20);
    QTest::newRow("apart") << QRect(200, 200, 10, 10) << QRect(0, 0, 50, 50) << QRect();
}

void TestExpertPictures::copyOverlap()
{
    QFETCH(QRect, sourceBounds);
    QFETCH(QRect, targetBounds);
    QFETCH(QRect, covered);

    const QImage source = coordinatePicture(sourceBounds.size());
    // A null target has to come back in the size of its bounds, white where the source does not
    // reach.
    QImage target;
    CopyOverlap(source, sourceBounds, target, targetBounds);

    QCOMPARE(target.size(), targetBounds.size());
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            // Both lookups go through parent coordinates: in the partial overlap, target pixel
            // (55, 62) is parent point (55, 62) and source pixel (5, 2).
            const QPoint inParent = targetBounds.topLeft() + QPoint(x, y);
            const QRgb expected = covered.contains(inParent)
                                      ? source.pixel(inParent - sourceBounds.topLeft())
                                      : qRgb(255, 255, 255);
            if (target.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestExpertPictures::copyOverlapKeepsTargetOutsideOverlap()
{
    // A target that already has a picture keeps it where the source does not reach, and a
    // source picture smaller than its bounds is never read beyond its own pixels.
    QImage target(60, 60, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    const QImage source = coordinatePicture(QSize(10, 10));
    // The bounds claim 40 by 40 pixels but the picture has 10 by 10, so only x and y 5 to 14 may
    // change; (15, 15) lies inside the bounds and still keeps its colour.
    CopyOverlap(source, QRect(5, 5, 40, 40), target, QRect(0, 0, 60, 60));
    QCOMPARE(target.pixel(5, 5), source.pixel(0, 0));
    QCOMPARE(target.pixel(14, 14), source.pixel(9, 9));
    QCOMPARE(target.pixel(15, 15), qRgb(1, 2, 3));
    QCOMPARE(target.pixel(4, 4), qRgb(1, 2, 3));
}

void TestExpertPictures::carvingMaskLeavesItsBottomLeftColour()
{
    QImage face = coordinatePicture(QSize(30, 20));
    const QImage before = face;
    QImage mask(20, 10, QImage::Format_RGB32);
    mask.fill(qRgb(9, 9, 9)); // bottom-left colour: the face shows through
    mask.setPixel(3, 4, qRgb(200, 100, 50));
    ApplyCarvingMask(face, mask);
    QCOMPARE(face.pixel(3, 4), qRgb(200, 100, 50));
    // With that pixel put back, comparing whole pictures shows that nothing else changed,
    // including the columns from 20 and rows from 10 that the mask does not cover.
    face.setPixel(3, 4, before.pixel(3, 4));
    QCOMPARE(face, before);
}

void TestExpertPictures::changeFileExt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("other extension") << "/faces/anna.jpg"
                                     << "/faces/anna.mff";
    QTest::newRow("no extension") << "/faces/anna"
                                  << "/faces/anna.mff";
    // Only a dot after the last separator starts an extension; the folder's dot must not cut the
    // path to /my.mff.
    QTest::newRow("dotted folder") << "/my.faces/anna"
                                   << "/my.faces/anna.mff";
    QTest::newRow("two dots") << "/faces/anna.v2.jpg"
                              << "/faces/anna.v2.mff";
    QTest::newRow("already mff") << "/faces/anna.mff"
                                 << "/faces/anna.mff";
    QTest::newRow("trailing dot") << "/faces/anna."
                                  << "/faces/anna.mff";
}

void TestExpertPictures::changeFileExt()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(ChangeFileExt(path, QStringLiteral(".mff")), expected);
}

void TestExpertPictures::nextHairstyleNumber_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("expected");

    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    QTest::newRow("000 to 011") << twelve << 12;
    QTest::newRow("empty folder") << QStringList() << 0;

    QStringList gap = twelve;
    gap.removeAll(QStringLiteral("005.jpg")); // 11 pictures, and 011 is taken
    // Counting gives 11, but 011.jpg exists, so the answer moves on to 12; the hole at 005 is not
    // filled.
    QTest::newRow("one deleted from the middle") << gap << 12;

    QStringList twoGaps = twelve;
    twoGaps.removeAll(QStringLiteral("003.jpg"));
    twoGaps.removeAll(QStringLiteral("004.jpg")); // count 10: 010 and 011 taken
    QTest::newRow("two deleted") << twoGaps << 12;

    QTest::newRow("other files do not count") << (QStringList() << "000.jpg"
                                                                << "notes.txt"
                                                                << "001.png")
                                              << 1;
    QTest::newRow("taken in another letter case")
        << (QStringList() << "001.JPG") << 2; // counted as 1, and 001 is taken
}

void TestExpertPictures::nextHairstyleNumber()
{
    QFETCH(QStringList, files);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString& name : files) {
        // The QFile goes out of scope at the end of each pass, which closes it before the folder
        // is read.
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QCOMPARE(NextHairstyleNumber(dir.path()), expected);
}

void TestExpertPictures::hairstylePath_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "000.jpg";
    QTest::newRow("12") << 12 << "012.jpg";
    QTest::newRow("999") << 999 << "999.jpg";
    QTest::newRow("1000 keeps every digit") << 1000 << "1000.jpg";
}

void TestExpertPictures::hairstylePath()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(HairstylePath(QStringLiteral("/x/Short"), number),
             QStringLiteral("/x/Short") + QDir::separator() + name);
}

void TestExpertPictures::shapeFiles()
{
    // The directory is passed with its trailing separator, so the expected paths add none before
    // Shapes.
    const QString dir = QStringLiteral("/inst") + QDir::separator();
    const QString shapes = dir + QStringLiteral("Shapes") + QDir::separator();
    QCOMPARE(ShapeTemplateFile(dir, 1), shapes + QStringLiteral("ShapeOval.bmp"));
    QCOMPARE(ShapeMaskFile(dir, 4), shapes + QStringLiteral("MaskGrayRect.bmp"));
    QCOMPARE(ShapeTemplateFile(dir, 5), shapes + QStringLiteral("ShapeTry.bmp"));
    QCOMPARE(ShapeByNumber(4).iconIndex, 11);
}

// QImage and file work needs no GUI application, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestExpertPictures)
#include "tst_expertpictures.moc"
