// Real picture files from Debian packages (scripts/fetch-test-pictures puts them into
// ~/.cache/lumisage/test-pictures, or $LUMISAGE_TEST_PICTURES): each must load correctly or
// fail cleanly. Without the corpus the test is skipped; the per-format tests in tst_imageio do
// not depend on it.
#include "ImageIO.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The environment is read on each call and nothing is cached. A variable that is set but empty
// counts as unset, so the path under the home directory is used.
QString corpus()
{
    const QString given = qEnvironmentVariable("LUMISAGE_TEST_PICTURES");
    return given.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache/lumisage/test-pictures")
                           : given;
}

QString fileIn(const QString& relative)
{
    return corpus() + QLatin1Char('/') + relative;
}

// Counts the pixels whose colour differs, looking only at the low 24 bits: 0xff102030 and
// 0x80102030 count as equal because alpha is masked off. The loops run over the size of `a`, so
// callers must compare sizes first or `b` may be read outside its bounds. Two null images give 0,
// which is why callers also check that decoding succeeded.
int countDifferent(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xffffffu) != (b.pixel(x, y) & 0xffffffu);
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase() first. A slot ending
// in _data supplies the rows for the slot of the same name without the suffix, which then runs
// once per row.
class TestRealPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFileLoadsOrFailsCleanly();
    void brokenFilesFail_data();
    void brokenFilesFail();
    void losslessPairsAgree_data();
    void losslessPairsAgree();
    void jpegMatchesDjpeg();
};

void TestRealPictures::initTestCase()
{
    // The marker of one package stands for the whole corpus. A skip inside initTestCase() skips
    // the remaining test functions too, so they need no check of their own.
    if (!QFileInfo::exists(fileIn("golang-1.19-src.done")))
        QSKIP("no picture corpus: run scripts/fetch-test-pictures");
}

void TestRealPictures::everyFileLoadsOrFailsCleanly()
{
    int loaded = 0;
    int refused = 0;
    QDirIterator it(corpus(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Files with other extensions count neither as loaded nor as refused.
        if (!ImageIO::isKnownExtension(path))
            continue;
        const ImageIO::DecodeResult r = ImageIO::readFile(path);
        if (r.ok()) {
            QVERIFY2(r.error.isEmpty(), qPrintable(path));
            QVERIFY2(r.image.format() == QImage::Format_RGB32 ||
                         r.image.format() == QImage::Format_ARGB32,
                     qPrintable(path));
            QVERIFY(r.image.width() <= ImageIO::kMaxSide && r.image.height() <= ImageIO::kMaxSide);
            ++loaded;
        } else {
            // A refusal must give a reason and leave no partial picture behind.
            QVERIFY2(!r.error.isEmpty() && r.image.isNull(), qPrintable(path));
            ++refused;
        }
    }
    qInfo("%d pictures loaded, %d refused", loaded, refused);
    // Guards against a pass that proves nothing: if every file were refused with a proper message,
    // the loop alone would succeed. Exactly 100 loaded pictures still fail.
    QVERIFY(loaded > 100);
}

void TestRealPictures::brokenFilesFail_data()
{
    QTest::addColumn<QString>("file");
    for (const char* name :
         {"invalid-crc32.png", "invalid-noend.png", "invalid-trunc.png", "invalid-zlib.png"})
        QTest::newRow(name) << QStringLiteral("golang-1.19-src/png-testdata/") + name;
}

void TestRealPictures::brokenFilesFail()
{
    QFETCH(QString, file);
    // Checked first, so that a file missing from the corpus is not mistaken for one the decoder
    // refused.
    QVERIFY(QFileInfo::exists(fileIn(file)));
    const ImageIO::DecodeResult r = ImageIO::readFile(fileIn(file));
    QVERIFY(!r.ok());
    QVERIFY(!r.error.isEmpty());
}

void TestRealPictures::losslessPairsAgree_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    const QString x = "golang-golang-x-image-dev/image-testdata/";
    for (const char* tiff : {"video-001.tiff", "video-001-16bit.tiff", "video-001-strip-64.tiff",
                             "video-001-tile-64x64.tiff", "video-001-uncompressed.tiff"})
        QTest::newRow(tiff) << x + tiff << x + "video-001.png";
    for (const char* tiff : {"bw-deflate.tiff", "bw-packbits.tiff", "bw-uncompressed.tiff",
                             "bw-gopher_ccittGroup3.tiff", "bw-gopher_ccittGroup4.tiff"})
        QTest::newRow(tiff) << x + tiff << x + "bw-gopher.png";
    QTest::newRow("lzw tiff") << x + "blue-purple-pink.lzwcompressed.tiff"
                              << x + "blue-purple-pink.png";
    // The reference here is itself a TIFF, so this row shows that two layouts of one format agree,
    // not that TIFF agrees with PNG.
    QTest::newRow("no rows per strip") << x + "no_rps.tiff" << x + "no_compress.tiff";
    QTest::newRow("bmp") << x + "video-001.bmp" << x + "video-001.png";
    QTest::newRow("bmp colour map") << x + "colormap.bmp" << x + "colormap.png";
    QTest::newRow("bmp v3") << x + "yellow_rose-small.bmp" << x + "yellow_rose-small.png";
    QTest::newRow("bmp v5") << x + "yellow_rose-small-v5.bmp" << x + "yellow_rose-small-v5.png";
    const QString g = "golang-1.19-src/image-testdata/";
    QTest::newRow("cmyk jpeg") << g + "video-001.cmyk.jpeg" << g + "video-001.cmyk.png";
}

void TestRealPictures::losslessPairsAgree()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    const ImageIO::DecodeResult a = ImageIO::readFile(fileIn(file));
    const ImageIO::DecodeResult b = ImageIO::readFile(fileIn(reference));
    // Both results are checked before the pixels, so a failed decode reports its own error text
    // instead of a size mismatch.
    QVERIFY2(a.ok(), qPrintable(a.error));
    QVERIFY2(b.ok(), qPrintable(b.error));
    QCOMPARE(a.image.size(), b.image.size());
    QCOMPARE(countDifferent(a.image, b.image), 0);
}

void TestRealPictures::jpegMatchesDjpeg()
{
    // libjpeg-turbo's own decoder is the reference for every JPEG layout in the corpus.
    const QString djpeg = QStandardPaths::findExecutable("djpeg");
    if (djpeg.isEmpty())
        QSKIP("djpeg is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int compared = 0;
    // The name filters ignore case by default, so names ending in .JPG are found as well.
    QDirIterator it(corpus(), {"*.jpg", "*.jpeg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("cmyk")) // djpeg writes CMYK samples as they are; see the pair above
            continue;
        // Each round reuses this one path, so the reference must be loaded before the next djpeg
        // run overwrites it. The directory goes away with `dir`.
        const QString out = dir.filePath("reference.pnm");
        QProcess process;
        process.start(djpeg, {"-pnm", "-outfile", out, path});
        // False if djpeg could not be started or is still running after 60 seconds; either fails
        // the test.
        QVERIFY(process.waitForFinished(60000));
        // Without a clean exit there is no reference to trust, so the file is left out and does
        // not add to `compared`.
        if (process.exitCode() != 0)
            continue;
        // For a greyscale JPEG djpeg writes a grey PNM; converting to RGB32 gives both kinds the
        // same pixel layout.
        const QImage reference = QImage(out).convertToFormat(QImage::Format_RGB32);
        const ImageIO::DecodeResult r = ImageIO::readFile(path);
        QVERIFY2(r.ok(), qPrintable(path + ": " + r.error));
        QCOMPARE(r.image.size(), reference.size());
        // No rounding tolerance: one pixel that is off by one in one channel fails the file.
        QVERIFY2(countDifferent(r.image, reference) == 0, qPrintable(path));
        ++compared;
    }
    // Files skipped above are not counted, so a djpeg that rejects nearly everything fails here
    // instead of passing unnoticed.
    QVERIFY(compared > 30);
}

// Creates only a QCoreApplication, so the test runs without a display; QImage does not need one.
QTEST_GUILESS_MAIN(TestRealPictures)
#include "tst_realpictures.moc"
