// The gallery folder's numbering and the picture a gallery entry holds, and the geometry of a
// printed gallery picture.
#include "GalleryPrint.h"
#include "GalleryStore.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes a one-byte file, since only the names matter to the numbering. An existing file is
// truncated. False means that the file could not be opened or the byte not written.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1;
}

// In Format_RGB32 pixel() reports alpha 255, and so does qRgb(), so results can be compared
// directly with the colour constants below.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(10, 20, 200);
const QRgb kRed = qRgb(220, 30, 40);

} // namespace

// Each slot whose name has a partner ending in _data runs once per row of that partner's table;
// the others run once. The store tests work on real files in a temporary folder made anew for each
// row, so no numbering carries over from one to the next. The picture tests use small
// flat-coloured images and compare single pixels exactly, so a blended or shifted pixel fails.
class TestGalleryStore : public QObject
{
    Q_OBJECT

private slots:
    void startupNumber_data();
    void startupNumber();
    void fileName_data();
    void fileName();
    void nextFreeNumber_data();
    void nextFreeNumber();
    void neverOverwritesAfterCountingPastFourDigits();
    void compose_data();
    void compose();
    void composeOverlayLargerThanFace();
    void composeWherePlaced();

    void printedSize_data();
    void printedSize();
    void frameLines();
    void pageGeometryAt300Dpi();
};

// The expected number is that of the last .jpg name in name order, or 0 when that name is not a
// plain number.
void TestGalleryStore::startupNumber_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty folder") << QStringList{} << 0;
    // A marker, not a file name: startupNumber() sees it and asks about a subfolder that was never
    // created.
    QTest::newRow("missing folder") << QStringList{QStringLiteral("<no folder>")} << 0;
    QTest::newRow("0001..0005") << QStringList{"0001.jpg", "0002.jpg", "0003.jpg", "0004.jpg",
                                               "0005.jpg"}
                                << 5;
    // The files are made in list order, so 0003.jpg is the newer one; the answer 12 shows that the
    // name counts and not the time.
    QTest::newRow("highest name, not newest") << QStringList{"0012.jpg", "0003.jpg"} << 12;
    QTest::newRow("capital extension") << QStringList{"0001.jpg", "0007.JPG"} << 7;
    // Letters sort after digits, so abc.jpg comes last and the result is 0. The search does not
    // step back to 0002.jpg.
    QTest::newRow("non-numeric last name") << QStringList{"0001.jpg", "0002.jpg", "abc.jpg"} << 0;
    QTest::newRow("other pictures ignored") << QStringList{"0004.jpg", "0099.png"} << 4;
    QTest::newRow("hidden file ignored") << QStringList{"0004.jpg", ".9000.jpg"} << 4;
    // The minus sign sorts before the digits, so 0004.jpg is still last. In the next row 5+.jpg
    // sorts last and is no number, which gives 0.
    QTest::newRow("signed name") << QStringList{"0004.jpg", "-5.jpg"} << 4;
    QTest::newRow("sign last") << QStringList{"0004.jpg", "+5x.jpg", "5+.jpg"} << 0;
}

void TestGalleryStore::startupNumber()
{
    QFETCH(QStringList, files);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (files == QStringList{QStringLiteral("<no folder>")}) {
        QCOMPARE(GalleryStore::StartupGalleryNumber(dir.filePath("Preview")), expected);
        return;
    }
    for (const QString& name : files)
        QVERIFY(touch(dir.filePath(name)));
    QCOMPARE(GalleryStore::StartupGalleryNumber(dir.path()), expected);
}

// Four digits are a minimum width: shorter numbers are padded with zeros, longer ones are kept
// whole and never cut.
void TestGalleryStore::fileName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "0001.jpg";
    QTest::newRow("42") << 42 << "0042.jpg";
    QTest::newRow("9999") << 9999 << "9999.jpg";
    QTest::newRow("10000") << 10000 << "10000.jpg";
    QTest::newRow("123456") << 123456 << "123456.jpg";
}

void TestGalleryStore::fileName()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    const QString folder = QStringLiteral("/inst/Preview");
    QCOMPARE(GalleryStore::GalleryFileName(folder, number), folder + QDir::separator() + name);
    // A folder that already ends in a separator must give the same path, without a second
    // separator.
    QCOMPARE(GalleryStore::GalleryFileName(folder + QDir::separator(), number),
             folder + QDir::separator() + name);
}

// Each expected value is the first number above last, counting from 1 at the lowest, that has no
// file. With 7 and 8 present and last = 6, both are taken and the answer is 9.
void TestGalleryStore::nextFreeNumber_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty folder") << QList<int>{} << 0 << 1;
    QTest::newRow("continues") << QList<int>{1, 2, 3, 4, 5} << 5 << 6;
    QTest::newRow("count restarted by a name that is no number")
        << QList<int>{1, 2, 3, 4, 5} << 0 << 6;
    // Number 3 is free but lies below last = 4, so it is not reused.
    QTest::newRow("gap after a single delete is left") << QList<int>{1, 2, 4} << 4 << 5;
    QTest::newRow("copied in behind our back") << QList<int>{7, 8} << 6 << 9;
    QTest::newRow("past four digits") << QList<int>{9999} << 9998 << 10000;
    // A negative last counts as 0: 1 is tried first, is taken, and 2 is the answer.
    QTest::newRow("negative start") << QList<int>{1} << -3 << 2;
}

void TestGalleryStore::nextFreeNumber()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, last);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int number : existing)
        QVERIFY(touch(GalleryStore::GalleryFileName(dir.path(), number)));
    const int next = GalleryStore::NextFreeGalleryNumber(dir.path(), last);
    QCOMPARE(next, expected);
    // Checked apart from the table: whatever number comes back, saving under it must not hit an
    // existing file.
    QVERIFY(!QFile::exists(GalleryStore::GalleryFileName(dir.path(), next)));
}

void TestGalleryStore::neverOverwritesAfterCountingPastFourDigits()
{
    // With 9999.jpg and 10000.jpg present the folder's last name in name order is 9999.jpg, so
    // the start-up count lands on a taken number; the next free one is 10001.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(touch(dir.filePath("9999.jpg")));
    QVERIFY(touch(dir.filePath("10000.jpg")));
    const int start = GalleryStore::StartupGalleryNumber(dir.path());
    QCOMPARE(start, 9999);
    QCOMPARE(GalleryStore::NextFreeGalleryNumber(dir.path(), start), 10001);
}

void TestGalleryStore::compose_data()
{
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<QRgb>("key");
    QTest::addColumn<QImage::Format>("overlayFormat");

    QTest::newRow("white key") << true << kWhite << QImage::Format_RGB32;
    // Overlay pixels read back with alpha 255, so the key must be matched on its colour alone.
    // Comparing all 32 bits would find no match and leave the white pixels drawn.
    QTest::newRow("key given with alpha 0")
        << true << (kWhite & 0x00FFFFFFu) << QImage::Format_RGB32;
    QTest::newRow("overlay as 24-bit") << true << kWhite << QImage::Format_RGB888;
    QTest::newRow("no key: everything drawn") << false << kWhite << QImage::Format_RGB32;
}

void TestGalleryStore::compose()
{
    QFETCH(bool, hasKey);
    QFETCH(QRgb, key);
    QFETCH(QImage::Format, overlayFormat);

    const QImage face = filled(6, 5, kBlue);
    // The two red pixels sit in opposite corners of a 3x2 overlay, so a picture mirrored on one
    // axis would put them in the wrong places.
    QImage hair = filled(3, 2, kWhite);
    hair.setPixel(0, 0, kRed);
    hair.setPixel(2, 1, kRed);
    hair = hair.convertToFormat(overlayFormat);

    // The target rectangle has the overlay's own size, so each overlay pixel lands on exactly one
    // face pixel.
    const QImage result = GalleryStore::ComposeGalleryPicture(
        face, hair, hasKey ? std::optional<QRgb>(key) : std::nullopt, QRectF(0, 0, 3, 2));
    QCOMPARE(result.size(), face.size());
    QCOMPARE(result.format(), QImage::Format_RGB32);
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            QRgb expected = kBlue;
            if ((x == 0 && y == 0) || (x == 2 && y == 1))
                expected = kRed;
            else if (!hasKey && x < 3 && y < 2)
                expected = kWhite;
            QCOMPARE(result.pixel(x, y), expected | 0xFF000000u);
        }
    }
}

void TestGalleryStore::composeOverlayLargerThanFace()
{
    // The overlay is cut at the face's edges.
    const QImage face = filled(4, 3, kBlue);
    QImage hair = filled(10, 10, kRed);
    hair.setPixel(1, 1, kWhite);
    const QImage result =
        GalleryStore::ComposeGalleryPicture(face, hair, kWhite, QRectF(0, 0, 10, 10));
    QCOMPARE(result.size(), QSize(4, 3));
    // The overlay pixel at (1, 1) has the key colour, so the face shows through. (3, 2) is the
    // last face pixel and still takes the overlay.
    QCOMPARE(result.pixel(1, 1), kBlue);
    QCOMPARE(result.pixel(3, 2), kRed);

    // With no overlay, or with an empty target rectangle, the face comes back unchanged.
    QCOMPARE(GalleryStore::ComposeGalleryPicture(face, QImage(), kWhite, QRectF(0, 0, 4, 3)), face);
    QCOMPARE(GalleryStore::ComposeGalleryPicture(face, hair, kWhite, QRectF()), face);
}

void TestGalleryStore::composeWherePlaced()
{
    // Moved and stretched: every overlay pixel covers the face pixels it covers on screen,
    // repeated whole, and the transparent colour still shows the face.
    const QImage face = filled(6, 5, kBlue);
    QImage hair = filled(2, 1, kRed);
    hair.setPixel(1, 0, kWhite);
    // The 2x1 overlay is stretched to 4x2 at (1, 2), so each of its pixels becomes a 2x2 block:
    // red on columns 1 and 2, the transparent one on columns 3 and 4. Smoothing would mix the
    // colours where the blocks meet and fail the exact comparison.
    const QImage result =
        GalleryStore::ComposeGalleryPicture(face, hair, kWhite, QRectF(1, 2, 4, 2));
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const bool red = x >= 1 && x <= 2 && y >= 2 && y <= 3;
            QCOMPARE(result.pixel(x, y), red ? kRed : kBlue);
        }
    }
}

// The widths are 2.8 times the dpi, rounded: 72 gives 201.6 and so 202. The height keeps the
// picture's proportions: 840 * 314 / 228 = 1156.8, so 1157.
void TestGalleryStore::printedSize_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("printed");
    QTest::newRow("300 dpi face") << 300 << QSize(228, 314) << QSize(840, 1157);
    QTest::newRow("600 dpi face") << 600 << QSize(228, 314) << QSize(1680, 2314);
    QTest::newRow("72 dpi rounds width up") << 72 << QSize(100, 100) << QSize(202, 202);
    QTest::newRow("96 dpi") << 96 << QSize(200, 100) << QSize(269, 134);
    // 840 / 16 is 52.5 and goes to the even 52; three rows give 157.5 and go to the even 158.
    // Ordinary rounding up would turn the first into 53.
    QTest::newRow("half goes to even, down") << 300 << QSize(16, 1) << QSize(840, 52);
    QTest::newRow("half goes to even, up") << 300 << QSize(16, 3) << QSize(840, 158);
    // The expected QSize() is the invalid size (-1, -1), not 0x0. There is no width to divide by
    // here.
    QTest::newRow("empty picture") << 300 << QSize(0, 0) << QSize();
}

void TestGalleryStore::printedSize()
{
    QFETCH(int, dpi);
    QFETCH(QSize, picture);
    QFETCH(QSize, printed);
    QCOMPARE(GalleryPrint::PrintedSize(dpi, picture), printed);
}

void TestGalleryStore::frameLines()
{
    QImage picture = filled(6, 5, kBlue);
    GalleryPrint::FrameGalleryPicture(picture);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The far lines lie one pixel inside the edge: for 6x5 they are column 4 and row 3.
            // The last column and row keep the picture's colour, also where the lines would meet
            // them.
            const bool line = (y == 0 || y == 3 || x == 0 || x == 4) && x <= 4 && y <= 3;
            QCOMPARE(picture.pixel(x, y), line ? kWhite : kBlue);
        }
    }

    // A grey picture is framed in colour, not left as it was.
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(0);
    GalleryPrint::FrameGalleryPicture(grey);
    QCOMPARE(grey.pixel(0, 0), kWhite);
    QCOMPARE(grey.pixel(3, 3), qRgb(0, 0, 0));
}

void TestGalleryStore::pageGeometryAt300Dpi()
{
    // A 300-dpi device of its own: the same arithmetic a 300-dpi printer gets.
    QImage page(1000, 1300, QImage::Format_RGB32);
    // 300 dots per inch are 300 / 0.0254 = 11811 dots per metre. The check on logicalDpiX() makes
    // sure this rounds back to 300 before the geometry relies on it.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    QCOMPARE(page.logicalDpiX(), 300);
    // A colour found nowhere in the picture, so any pixel the drawing did not touch can be told
    // apart.
    const QRgb paper = qRgb(1, 2, 3);
    page.fill(paper);

    QImage picture = filled(228, 314, kBlue);
    GalleryPrint::FrameGalleryPicture(picture);
    QRect drawn;
    {
        // The painter lives only in this block, so painting has ended before the page's pixels are
        // read.
        QPainter painter(&page);
        drawn = GalleryPrint::DrawGalleryPage(painter, picture, page.logicalDpiX());
    }
    QCOMPARE(drawn, QRect(0, 0, 840, 1157));

    // Inside the rectangle, outside it, and the four white lines stretched onto the page.
    QCOMPARE(page.pixel(400, 500), kBlue);
    QCOMPARE(page.pixel(839, 1156), kBlue); // last column and row of the picture: not framed
    QCOMPARE(page.pixel(840, 500), paper);
    QCOMPARE(page.pixel(400, 1157), paper);
    QCOMPARE(page.pixel(400, 0), kWhite);    // top row
    QCOMPARE(page.pixel(0, 500), kWhite);    // left column
    // One picture column is 840 / 228 = 3.68 page pixels wide, so column 226 covers about 832.6 to
    // 836.3 and holds 834. Page column 838 already belongs to column 227, which is not framed.
    QCOMPARE(page.pixel(834, 500), kWhite);  // column 226 of 228
    QCOMPARE(page.pixel(400, 1151), kWhite); // row 312 of 314
    QCOMPARE(page.pixel(838, 500), kBlue);
    QCOMPARE(page.pixel(400, 1155), kBlue);
}

// Images and painting on them need no window system, so this test runs without a GUI application
// object.
QTEST_GUILESS_MAIN(TestGalleryStore)
#include "tst_gallerystore.moc"
