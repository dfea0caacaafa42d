/*
 * Runs the lumisage-picture program as a separate process and judges it by its exit code, its two
 * output streams and the files it leaves behind. The tests go through run(), which turns one
 * argument list into a Run. Inputs come from the fixture directory or are made on the spot, and
 * outputs go to one temporary directory. Exit code 1 is expected when a picture cannot be read or
 * written, 2 when the arguments themselves are wrong.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(LUMISAGE_FIXTURES "/imaging/") + name;
}

struct Run
{
    // Stays -1 when the program does not start, runs out of time or crashes, so none of these can
    // pass for the codes 0, 1 and 2 that the tests expect.
    int status = -1;
    QString out;
    QString err;
};

Run run(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(LUMISAGE_TOOLS_DIR "/lumisage-picture"), args);
    Run r;
    // Also returns false at once if the program could not be started. On a timeout the QProcess
    // destructor kills the process that is still running.
    if (!process.waitForFinished(60000))
        return r;
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

} // namespace

class TestPictureTool : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row, so the two names must stay in step.
    void info_data();
    void info();
    void convertWritesTheDecodedPixels_data();
    void convertWritesTheDecodedPixels();
    void resampleAndRotate();
    void wrongUse();

private:
    // Shared by the test functions and deleted with the object, so a file name used twice means
    // overwriting.
    QTemporaryDir m_dir;
};

void TestPictureTool::info_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::newRow("pcx") << "pcx-8bit-rle.pcx"
                         << "pcx 16 x 12\n";
    QTest::newRow("targa") << "tga-cmap-rle.tga"
                           << "tga 16 x 12\n";
    QTest::newRow("jpeg") << "jpeg-photo.jpg"
                          << "jpeg 48 x 36\n";
}

void TestPictureTool::info()
{
    QFETCH(QString, file);
    QFETCH(QString, line);
    const Run r = run({"info", fixture(file)});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, line);
}

void TestPictureTool::convertWritesTheDecodedPixels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("want");
    QTest::newRow("pcx to ppm") << "pcx-24bit-rle.pcx"
                                << "out.ppm"
                                << "colour.ppm";
    QTest::newRow("targa to png") << "tga-24bit-topright.tga"
                                  << "out.png"
                                  << "colour.ppm";
    // Written row band by row band as it is decoded: the very bytes djpeg writes.
    QTest::newRow("jpeg to ppm") << "jpeg-photo.jpg"
                                 << "out.ppm"
                                 << "jpeg-photo.expected.ppm";
}

void TestPictureTool::convertWritesTheDecodedPixels()
{
    QFETCH(QString, file);
    QFETCH(QString, out);
    QFETCH(QString, want);
    const QString path = m_dir.filePath(out);
    const Run r = run({"convert", fixture(file), path});
    QCOMPARE(r.status, 0);
    // QImage equality also looks at the pixel format, and PNG and PPM files may load in different
    // ones, so both sides are brought to RGB32.
    const QImage written = QImage(path).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(written, QImage(fixture(want)).convertToFormat(QImage::Format_RGB32));
    if (file.endsWith(".jpg")) {
        QFile a(path);
        QFile b(fixture(want));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }
}

void TestPictureTool::resampleAndRotate()
{
    const QString resampled = m_dir.filePath("small.png");
    QCOMPARE(run({"resample", fixture("jpeg-photo.jpg"), resampled, "20", "15", "lanczos3"}).status,
             0);
    QCOMPARE(QImage(resampled).size(), QSize(20, 15));
    // Writes over the file of the 20 x 15 run, so the size check below also shows that an existing
    // output is replaced.
    QCOMPARE(run({"resample", fixture("jpeg-photo.jpg"), resampled, "96", "72", "bspline"}).status,
             0);
    QCOMPARE(QImage(resampled).size(), QSize(96, 72));

    const QString turned = m_dir.filePath("turned.ppm");
    QCOMPARE(run({"rotate", fixture("png-colour.png"), turned, "90"}).status, 0);
    const QImage quarter(turned);
    QCOMPARE(quarter.size(), QSize(12, 16));
    // A quarter turn counter-clockwise brings the top-right pixel (15, 0) of the 16 x 12 picture
    // to the top-left corner.
    QCOMPARE(quarter.pixel(0, 0), QImage(fixture("colour.ppm")).pixel(15, 0));
    QCOMPARE(run({"rotate", fixture("png-colour.png"), turned, "30", "--no-antialias"}).status, 0);
    // At 30 degrees the bounding box is about 16 * 0.866 + 12 * 0.5 = 19.9 wide and 18.4 high.
    QVERIFY(QImage(turned).width() > 16 && QImage(turned).height() > 12);
}

void TestPictureTool::wrongUse()
{
    const QString bad = m_dir.filePath("bad.png");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing flushes the bytes to disk before another process reads the file.
    f.close();
    const Run unreadable = run({"info", bad});
    QCOMPARE(unreadable.status, 1);
    QVERIFY(unreadable.err.contains("bad.png"));
    QVERIFY(unreadable.out.isEmpty());
    QCOMPARE(run({"convert", bad, m_dir.filePath("x.png")}).status, 1);
    QVERIFY(!QFile::exists(m_dir.filePath("x.png")));
    // A JPEG cut short fails when its rows run out, and its half-written PPM is removed.
    QFile photo(fixture("jpeg-photo.jpg"));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    const QString cut = m_dir.filePath("cut.jpg");
    QFile cutFile(cut);
    QVERIFY(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(photo.readAll().chopped(60));
    cutFile.close();
    const Run truncated = run({"convert", cut, m_dir.filePath("x.ppm")});
    QCOMPARE(truncated.status, 1);
    QVERIFY2(truncated.err.contains("truncated"), qPrintable(truncated.err));
    QVERIFY(!QFile::exists(m_dir.filePath("x.ppm")));
    // An output that cannot be made is reported as such.
    const Run unwritable = run({"convert", fixture("jpeg-photo.jpg"), m_dir.filePath("no/x.ppm")});
    // The directory "no" is never created, so the output cannot be opened although the input is
    // good.
    QCOMPARE(unwritable.status, 1);
    QVERIFY2(unwritable.err.contains("no/x.ppm"), qPrintable(unwritable.err));
    // A width of 0, an unknown filter, an unknown command and no command at all count as wrong
    // use, hence 2 rather than 1.
    QCOMPARE(run({"resample", fixture("colour.ppm"), m_dir.filePath("y.png"), "0", "5", "lanczos3"})
                 .status,
             2);
    QCOMPARE(run({"resample", fixture("png-colour.png"), m_dir.filePath("y.png"), "5", "5", "box"})
                 .status,
             2);
    QCOMPARE(run({"frobnicate"}).status, 2);
    QCOMPARE(run({}).status, 2);
}

QTEST_GUILESS_MAIN(TestPictureTool)
#include "tst_picturetool.moc"
