#include "ImageIO.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

using ImageIO::DecodeResult;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(LUMISAGE_FIXTURES "/imaging/") + name;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QImage expected(const QString& name)
{
    QImage image(fixture(name));
    return image.convertToFormat(QImage::Format_RGB32);
}

// Counts pixels whose red, green or blue differ by more than Tolerance.
int countDifferent(const QImage& a, const QImage& b, int tolerance = 0)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance ||
                 std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

double meanError(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

QImage smoothPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, ((x + y) * 128 / (w + h)) + 60));
    return image;
}

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= static_cast<uchar>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(v >> (24 - 8 * i));
    return b;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& body)
{
    return be32(body.size()) + type + body + be32(crc32(type + body));
}

void putLe16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>(v >> 8);
}

void putLe32(QByteArray& b, int at, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((quint32(v) >> (8 * i)) & 0xff);
}

} // namespace

class TestImageIO : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsEveryFormat_data();
    void readsEveryFormat();
    void targaKeepsItsAlpha();
    void extensionTable_data();
    void extensionTable();
    void contentWinsOverWrongExtension();
    void unknownExtensionsFail_data();
    void unknownExtensionsFail();
    void badInputFailsCleanly_data();
    void badInputFailsCleanly();
    void forgedSizeFailsBeforeDecoding_data();
    void forgedSizeFailsBeforeDecoding();
    void impossiblePcxHeaders_data();
    void impossiblePcxHeaders();
    void decodeNeedsKnownContent();
    void jpegEnd_data();
    void jpegEnd();
    void otherContentIsNotAPicture_data();
    void otherContentIsNotAPicture();
    void jpegIsBaselineJfif();
    void jpegQualityMatters();
    void writeJpegToFile();
    void writeJpegFailsCleanly();
    void transparentPictureIsSavedOnWhite();
    void thumbnails_data();
    void thumbnails();
    void largeJpegDecodesCompletely();
    void jpegLayoutsMatchQt_data();
    void jpegLayoutsMatchQt();
    void jpegOrientation_data();
    void jpegOrientation();
    void largeJpegLayouts_data();
    void largeJpegLayouts();

private:
    QTemporaryDir m_dir;
};

void TestImageIO::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(fixture("colour.ppm")), "picture fixtures missing");
}

void TestImageIO::readsEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<int>("tolerance");
    const QString colour = "colour.ppm";
    QTest::newRow("jpeg") << "jpeg-photo.jpg"
                          << "jpeg"
                          << "jpeg-photo.expected.ppm" << 0;
    QTest::newRow("png") << "png-colour.png"
                         << "png" << colour << 0;
    QTest::newRow("bmp 24-bit") << "bmp-24bit.bmp"
                                << "bmp" << colour << 0;
    QTest::newRow("bmp rle8") << "bmp-rle8.bmp"
                              << "bmp" << colour << 0;
    QTest::newRow("bmp rle4") << "bmp-rle4.bmp"
                              << "bmp"
                              << "colour16.ppm" << 0;
    QTest::newRow("gif") << "gif-colour.gif"
                         << "gif" << colour << 0;
    QTest::newRow("tiff lzw") << "tiff-lzw.tif"
                              << "tiff" << colour << 0;
    QTest::newRow("ico") << "ico-colour.ico"
                         << "ico" << colour << 0;
    QTest::newRow("cur") << "cur-colour.cur"
                         << "cur" << colour << 0;
    QTest::newRow("tga 24-bit rle") << "tga-24bit-rle.tga"
                                    << "tga" << colour << 0;
    QTest::newRow("tga 24-bit raw") << "tga-24bit-raw.tga"
                                    << "tga" << colour << 0;
    QTest::newRow("tga colour-mapped rle") << "tga-cmap-rle.tga"
                                           << "tga" << colour << 0;
    QTest::newRow("tga colour-mapped raw") << "tga-cmap-raw.tga"
                                           << "tga" << colour << 0;
    QTest::newRow("tga grey rle") << "tga-grey-rle.tga"
                                  << "tga"
                                  << "grey.pgm" << 0;
    QTest::newRow("tga 16-bit") << "tga-16bit-raw.tga"
                                << "tga"
                                << "tga-16bit-raw.expected.ppm" << 0;
    QTest::newRow("tga top-left") << "tga-24bit-topleft.tga"
                                  << "tga" << colour << 0;
    QTest::newRow("tga top-right") << "tga-24bit-topright.tga"
                                   << "tga" << colour << 0;
    QTest::newRow("tga bottom-right") << "tga-24bit-bottomright.tga"
                                      << "tga" << colour << 0;
    QTest::newRow("pcx 24-bit rle") << "pcx-24bit-rle.pcx"
                                    << "pcx"
                                    << "pcx-24bit-rle.expected.ppm" << 0;
    QTest::newRow("pcx 24-bit raw") << "pcx-24bit-raw.pcx"
                                    << "pcx" << colour << 0;
    QTest::newRow("pcx 8-bit") << "pcx-8bit-rle.pcx"
                               << "pcx"
                               << "pcx-8bit-rle.expected.ppm" << 0;
    QTest::newRow("pcx 4 planes") << "pcx-4planes-rle.pcx"
                                  << "pcx"
                                  << "pcx-4planes-rle.expected.ppm" << 0;
    QTest::newRow("pcx 3 planes") << "pcx-3planes-rle.pcx"
                                  << "pcx"
                                  << "pcx-3planes-rle.expected.ppm" << 0;
    QTest::newRow("pcx 4-bit packed") << "pcx-4bit-packed-rle.pcx"
                                      << "pcx"
                                      << "pcx-4bit-packed-rle.expected.ppm" << 0;
    QTest::newRow("pcx 2-bit packed") << "pcx-2bit-packed-rle.pcx"
                                      << "pcx"
                                      << "pcx-2bit-packed-rle.expected.ppm" << 0;
    QTest::newRow("pcx 1-bit") << "pcx-1bit-rle.pcx"
                               << "pcx"
                               << "pcx-1bit-rle.expected.ppm" << 0;
}

void TestImageIO::readsEveryFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(QString, pixels);
    QFETCH(int, tolerance);
    const QImage want = expected(pixels);
    QVERIFY(!want.isNull());

    const DecodeResult fromFile = ImageIO::readFile(fixture(file));
    QVERIFY2(fromFile.ok(), qPrintable(fromFile.error));
    QVERIFY(fromFile.error.isEmpty());
    QCOMPARE(fromFile.format, format);
    QCOMPARE(fromFile.image.format(), QImage::Format_RGB32);
    QCOMPARE(fromFile.image.size(), want.size());
    QCOMPARE(countDifferent(fromFile.image, want, tolerance), 0);

    // The same bytes from memory, recognised by their content alone.
    const DecodeResult fromMemory = ImageIO::decode(readBytes(fixture(file)));
    QVERIFY2(fromMemory.ok(), qPrintable(fromMemory.error));
    QCOMPARE(fromMemory.format, format);
    QCOMPARE(fromMemory.image, fromFile.image);
}

void TestImageIO::targaKeepsItsAlpha()
{
    const DecodeResult r = ImageIO::readFile(fixture("tga-32bit-alpha.tga"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.format(), QImage::Format_ARGB32);
    const QImage want = expected("colour.ppm");
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            QCOMPARE(qAlpha(r.image.pixel(x, y)), 255 - 16 * x);
            QCOMPARE(r.image.pixel(x, y) & 0xffffffu, want.pixel(x, y) & 0xffffffu);
        }
}

void TestImageIO::extensionTable_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("source");
    QTest::newRow("jpg") << ".jpg"
                         << "jpeg-photo.jpg";
    QTest::newRow("jpeg") << ".jpeg"
                          << "jpeg-photo.jpg";
    QTest::newRow("jpe") << ".jpe"
                         << "jpeg-photo.jpg";
    QTest::newRow("JPG") << ".JPG"
                         << "jpeg-photo.jpg";
    QTest::newRow("png") << ".png"
                         << "png-colour.png";
    QTest::newRow("tif") << ".tif"
                         << "tiff-lzw.tif";
    QTest::newRow("tiff") << ".tiff"
                          << "tiff-lzw.tif";
    QTest::newRow("pcx") << ".pcx"
                         << "pcx-8bit-rle.pcx";
    QTest::newRow("gif") << ".gif"
                         << "gif-colour.gif";
    QTest::newRow("bmp") << ".bmp"
                         << "bmp-24bit.bmp";
    QTest::newRow("dib") << ".dib"
                         << "bmp-24bit.bmp";
    QTest::newRow("rle") << ".rle"
                         << "bmp-rle8.bmp";
    QTest::newRow("cur") << ".cur"
                         << "cur-colour.cur";
    QTest::newRow("ico") << ".ico"
                         << "ico-colour.ico";
    QTest::newRow("tga") << ".tga"
                         << "tga-24bit-rle.tga";
    QTest::newRow("targa") << ".targa"
                           << "tga-cmap-rle.tga";
    QTest::newRow("vda") << ".vda"
                         << "tga-24bit-raw.tga";
    QTest::newRow("icb") << ".icb"
                         << "tga-24bit-raw.tga";
    QTest::newRow("vst") << ".vst"
                         << "tga-24bit-raw.tga";
    QTest::newRow("win") << ".win"
                         << "tga-grey-rle.tga";
    QTest::newRow("TGA") << ".TGA"
                         << "tga-24bit-rle.tga";
}

void TestImageIO::extensionTable()
{
    QFETCH(QString, extension);
    QFETCH(QString, source);
    const QString path = m_dir.filePath("picture" + extension);
    QVERIFY(writeBytes(path, readBytes(fixture(source))));
    QVERIFY(ImageIO::isKnownExtension(path));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.size(), ImageIO::readFile(fixture(source)).image.size());
}

void TestImageIO::contentWinsOverWrongExtension()
{
    const QString path = m_dir.filePath("really-a-png.jpg");
    QVERIFY(writeBytes(path, readBytes(fixture("png-colour.png"))));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.format, QString("png"));
    QCOMPARE(countDifferent(r.image, expected("colour.ppm")), 0);
}

void TestImageIO::unknownExtensionsFail_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << "picture.xyz";
    QTest::newRow("windows metafile") << "picture.wmf";
    QTest::newRow("enhanced metafile") << "picture.emf";
    QTest::newRow("pix") << "picture.pix";
    QTest::newRow("no extension") << "picture";
}

void TestImageIO::unknownExtensionsFail()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeBytes(path, readBytes(fixture("png-colour.png"))));
    QVERIFY(!ImageIO::isKnownExtension(path));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY(r.image.isNull());
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!ImageIO::readThumbnail(path, QSize(50, 50)).ok());
}

void TestImageIO::badInputFailsCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QStringList sources = {"jpeg-photo.jpg",    "png-colour.png",   "bmp-24bit.bmp",
                                 "bmp-rle8.bmp",      "gif-colour.gif",   "tiff-lzw.tif",
                                 "ico-colour.ico",    "cur-colour.cur",   "tga-24bit-rle.tga",
                                 "tga-24bit-raw.tga", "tga-cmap-raw.tga", "pcx-24bit-rle.pcx",
                                 "pcx-24bit-raw.pcx", "pcx-8bit-rle.pcx"};
    QRandomGenerator random(1234);
    for (const QString& source : sources) {
        const QByteArray whole = readBytes(fixture(source));
        const QString extension = source.mid(source.lastIndexOf('.'));
        QByteArray noise(1500, 0);
        for (char& c : noise)
            c = static_cast<char>(random.bounded(256));
        QTest::addRow("%s empty", qPrintable(source)) << "empty" + extension << QByteArray();
        QTest::addRow("%s header only", qPrintable(source)) << "head" + extension << whole.left(20);
        QTest::addRow("%s half", qPrintable(source))
            << "half" + extension << whole.left(whole.size() / 2);
        QTest::addRow("%s random", qPrintable(source)) << "random" + extension << noise;
    }
    // Truncated just before the end: the last rows are missing.
    QTest::newRow("jpeg without its last bytes")
        << "tail.jpg" << readBytes(fixture("jpeg-photo.jpg")).chopped(40);
    QTest::newRow("bmp without its last row")
        << "tail.bmp" << readBytes(fixture("bmp-24bit.bmp")).chopped(48);
    QTest::newRow("tga without its last pixel")
        << "tail.tga" << readBytes(fixture("tga-24bit-raw.tga")).chopped(3);
    QTest::newRow("pcx without its last run")
        << "tail.pcx" << readBytes(fixture("pcx-24bit-rle.pcx")).chopped(20);
    QTest::newRow("png without its end chunk")
        << "tail.png" << readBytes(fixture("png-colour.png")).chopped(12);
    QTest::newRow("tiff without its last strip")
        << "tail.tif" << readBytes(fixture("tiff-lzw.tif")).chopped(1);
    QTest::newRow("gif without its last block")
        << "tail.gif" << readBytes(fixture("gif-colour.gif")).chopped(10);
    // A restart marker where the file declares no restart interval: libjpeg stops decoding
    // there and would hand back grey rows.
    const QByteArray jpeg = readBytes(fixture("jpeg-photo.jpg"));
    const qsizetype scanEnd = jpeg.lastIndexOf(QByteArray::fromHex("ffd9"));
    QTest::newRow("jpeg with a marker inside its data")
        << "marker.jpg"
        << jpeg.left(scanEnd - 200) + QByteArray::fromHex("ffd3") + jpeg.mid(scanEnd - 200);
}

void TestImageIO::badInputFailsCleanly()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeBytes(path, bytes));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY2(!r.ok(), qPrintable(name));
    QVERIFY(r.image.isNull());
    // The reason names the file, once.
    QVERIFY2(r.error.count(name) == 1, qPrintable(r.error));
    const DecodeResult m = ImageIO::decode(bytes);
    QVERIFY(!m.ok());
    QVERIFY(!m.error.isEmpty());
    QVERIFY(!ImageIO::readThumbnail(path, QSize(8, 8)).ok());
}

void TestImageIO::forgedSizeFailsBeforeDecoding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray ihdr = be32(100000) + be32(100000);
    ihdr += QByteArray::fromHex("0802000000"); // 8-bit RGB
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) +
                           pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) +
                           pngChunk("IEND", {});
    QTest::newRow("png 100000 x 100000") << "huge.png" << png;

    QByteArray bmp = readBytes(fixture("bmp-24bit.bmp"));
    putLe32(bmp, 18, 100000);
    putLe32(bmp, 22, 100000);
    QTest::newRow("bmp 100000 x 100000") << "huge.bmp" << bmp;

    QByteArray jpeg = readBytes(fixture("jpeg-photo.jpg"));
    const int sof = jpeg.indexOf(QByteArray::fromHex("ffc0"));
    QVERIFY(sof > 0);
    jpeg[sof + 5] = jpeg[sof + 7] = char(0xEA); // 60000 x 60000
    jpeg[sof + 6] = jpeg[sof + 8] = char(0x60);
    QTest::newRow("jpeg 60000 x 60000") << "huge.jpg" << jpeg;

    QByteArray gif = readBytes(fixture("gif-colour.gif"));
    putLe16(gif, 6, 65535);
    putLe16(gif, 8, 65535);
    QTest::newRow("gif 65535 x 65535") << "huge.gif" << gif;

    QByteArray tga = readBytes(fixture("tga-24bit-raw.tga"));
    putLe16(tga, 12, 65535);
    putLe16(tga, 14, 65535);
    QTest::newRow("tga 65535 x 65535") << "huge.tga" << tga;

    QByteArray pcx = readBytes(fixture("pcx-24bit-rle.pcx"));
    putLe16(pcx, 8, 60000);
    putLe16(pcx, 10, 60000);
    putLe16(pcx, 66, 60002);
    QTest::newRow("pcx 60001 x 60001") << "huge.pcx" << pcx;
}

void TestImageIO::forgedSizeFailsBeforeDecoding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeBytes(path, bytes));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains("too large"), qPrintable(r.error));
    QVERIFY(ImageIO::decode(bytes).error.contains("too large"));
}

void TestImageIO::impossiblePcxHeaders_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("right edge left of left edge") << 4 << 20 << "invalid";
    QTest::newRow("bottom above top") << 6 << 20 << "invalid";
    QTest::newRow("three bits a pixel") << 3 << 3 << "invalid"; // stays a PCX by its first bytes
    QTest::newRow("five planes") << 65 << 5 << "invalid";
    QTest::newRow("no bytes per line") << 66 << 0 << "invalid";
    QTest::newRow("line shorter than the picture") << 66 << 4 << "invalid";
    QTest::newRow("wider than the data") << 8 << 20000 << "truncated";
}

void TestImageIO::impossiblePcxHeaders()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, reason);
    QByteArray pcx = readBytes(fixture("pcx-24bit-rle.pcx"));
    if (offset == 3 || offset == 65)
        pcx[offset] = static_cast<char>(value);
    else
        putLe16(pcx, offset, value);
    if (offset == 8) { // a plausible header for a picture the file cannot hold
        putLe16(pcx, 10, 3999);
        putLe16(pcx, 66, 20002);
    }
    const QString path = m_dir.filePath("bad.pcx");
    QVERIFY(writeBytes(path, pcx));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(reason), qPrintable(r.error));
}

void TestImageIO::decodeNeedsKnownContent()
{
    QVERIFY(ImageIO::decode(QByteArray()).error.contains("empty"));
    const DecodeResult text = ImageIO::decode("This is a text file, not a picture.\n");
    QVERIFY(!text.ok());
    QVERIFY(text.error.contains("not a picture"));
    QVERIFY(ImageIO::detectFormat("plain text").isEmpty());
    QCOMPARE(ImageIO::detectFormat(readBytes(fixture("tga-cmap-rle.tga"))), QString("tga"));
    QCOMPARE(ImageIO::detectFormat(readBytes(fixture("pcx-1bit-rle.pcx"))), QString("pcx"));
    const DecodeResult missing = ImageIO::readFile(m_dir.filePath("missing.png"));
    QVERIFY(!missing.ok());
    QVERIFY(missing.error.contains("missing.png"));
}

void TestImageIO::jpegEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete"); // every row of the picture is in the file

    const QByteArray baseline = readBytes(fixture("jpeg-photo.jpg"));
    QVERIFY(baseline.endsWith(QByteArray::fromHex("ffd9")));
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.setQuality(90);
        QVERIFY(writer.write(smoothPicture(160, 120)));
    }
    QVERIFY(progressive.endsWith(QByteArray::fromHex("ffd9")));
    const qsizetype lastScan = progressive.lastIndexOf(QByteArray::fromHex("ffda"));
    QVERIFY(lastScan > 0);

    // Viewers show a file that lacks only its end marker, as libjpeg's own tools do ...
    QTest::newRow("without its end marker") << baseline.chopped(2) << true;
    QTest::newRow("without the marker's last byte") << baseline.chopped(1) << true;
    QTest::newRow("progressive, without its end marker") << progressive.chopped(2) << true;
    // ... but a file cut inside its picture data would show grey where the data ends.
    QTest::newRow("cut inside its data") << baseline.chopped(40) << false;
    QTest::newRow("cut after its first data bytes") << baseline.left(baseline.size() / 2) << false;
    QTest::newRow("progressive, cut inside its last scan") << progressive.chopped(40) << false;
    QTest::newRow("progressive, without its last scan") << progressive.left(lastScan) << false;
}

void TestImageIO::jpegEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    const QString path = m_dir.filePath("end.jpg");
    QVERIFY(writeBytes(path, bytes));
    const DecodeResult r = ImageIO::readFile(path);
    const DecodeResult thumbnail = ImageIO::readThumbnail(path, QSize(32, 32));
    if (complete) {
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY2(thumbnail.ok(), qPrintable(thumbnail.error));
        // The same picture as the whole file gives.
        const QByteArray end = QByteArray::fromHex("ffd9");
        const DecodeResult whole =
            ImageIO::decode(bytes + end.right(bytes.endsWith(char(0xff)) ? 1 : 2));
        QVERIFY2(whole.ok(), qPrintable(whole.error));
        QCOMPARE(r.image.size(), whole.image.size());
        QCOMPARE(countDifferent(r.image, whole.image), 0);
    } else {
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("truncated")), qPrintable(r.error));
        QVERIFY(!thumbnail.ok());
        QVERIFY(!ImageIO::decode(bytes).ok());
    }
}

void TestImageIO::otherContentIsNotAPicture_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"notes.jpg", "notes.png", "notes.gif", "notes.bmp", "notes.tif",
                             "notes.pcx", "notes.ico"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestImageIO::otherContentIsNotAPicture()
{
    QFETCH(QString, name);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeBytes(path, "Shopping list:\n- bread\n- milk\n- a new hairbrush\n"));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(QStringLiteral("not a picture")), qPrintable(r.error));
    QVERIFY2(!r.error.contains(QStringLiteral("truncated")), qPrintable(r.error));
    QVERIFY2(r.error.count(name) == 1, qPrintable(r.error));
}

void TestImageIO::jpegIsBaselineJfif()
{
    const QByteArray jpeg = ImageIO::encodeJpeg(smoothPicture(64, 48), 90);
    QVERIFY(jpeg.startsWith(QByteArray::fromHex("ffd8ffe0")));
    QCOMPARE(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    const int sof = jpeg.indexOf(QByteArray::fromHex("ffc0"));
    QVERIFY(sof > 0);
    QCOMPARE(int(uchar(jpeg[sof + 4])), 8);                  // 8 bits a sample
    QCOMPARE(int(uchar(jpeg[sof + 9])), 3);                  // three components: 24-bit colour
    QCOMPARE(jpeg.indexOf(QByteArray::fromHex("ffc2")), -1); // not progressive
    QVERIFY(jpeg.endsWith(QByteArray::fromHex("ffd9")));

    // Even a grey picture is written with three components.
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    const QByteArray g = ImageIO::encodeJpeg(grey, 100);
    QCOMPARE(int(uchar(g[g.indexOf(QByteArray::fromHex("ffc0")) + 9])), 3);
}

void TestImageIO::jpegQualityMatters()
{
    const QImage picture = smoothPicture(96, 64);
    double previous = 1e9;
    for (const int quality : {10, 50, 90, 100}) {
        const DecodeResult r = ImageIO::decode(ImageIO::encodeJpeg(picture, quality));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.format, QString("jpeg"));
        QCOMPARE(r.image.size(), picture.size());
        const double error = meanError(r.image, picture);
        QVERIFY2(error < previous, qPrintable(QString::number(quality)));
        previous = error;
    }
    QVERIFY(previous < 1.0); // quality 100 is close to lossless on a smooth picture
}

void TestImageIO::writeJpegToFile()
{
    const QString path = m_dir.filePath("0001.jpg");
    QString error;
    QVERIFY(ImageIO::writeJpeg(smoothPicture(228, 314), path, 90, &error));
    QVERIFY(error.isEmpty());
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.size(), QSize(228, 314));
    // Replacing an existing file works.
    QVERIFY(ImageIO::writeJpeg(smoothPicture(20, 10), path, 100, &error));
    QCOMPARE(ImageIO::readFile(path).image.size(), QSize(20, 10));
}

void TestImageIO::writeJpegFailsCleanly()
{
    QString error;
    const QString path = m_dir.filePath("no-such-folder/0001.jpg");
    QVERIFY(!ImageIO::writeJpeg(smoothPicture(8, 8), path, 90, &error));
    QVERIFY(error.contains("0001.jpg"));
    QVERIFY(!QFile::exists(path));
    error.clear();
    QVERIFY(ImageIO::encodeJpeg(QImage(), 90, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    QVERIFY(!ImageIO::writeJpeg(QImage(), m_dir.filePath("nothing.jpg"), 90));
    QVERIFY(!QFile::exists(m_dir.filePath("nothing.jpg")));
}

void TestImageIO::transparentPictureIsSavedOnWhite()
{
    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    const DecodeResult r = ImageIO::decode(ImageIO::encodeJpeg(clear, 100));
    QVERIFY(r.ok());
    QVERIFY(qGray(r.image.pixel(8, 8)) >= 250);
}

void TestImageIO::thumbnails_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("bound");
    QTest::addColumn<QSize>("expectedSize");
    QTest::newRow("jpeg reduced at decode")
        << "jpg" << QSize(640, 480) << QSize(160, 160) << QSize(160, 120);
    QTest::newRow("jpeg tall") << "jpg" << QSize(300, 900) << QSize(53, 73) << QSize(24, 73);
    QTest::newRow("jpeg exactly half")
        << "jpg" << QSize(640, 480) << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("jpeg just over half")
        << "jpg" << QSize(640, 480) << QSize(330, 330) << QSize(330, 247);
    QTest::newRow("png") << "png" << QSize(400, 200) << QSize(100, 100) << QSize(100, 50);
    QTest::newRow("small not enlarged")
        << "png" << QSize(40, 30) << QSize(100, 100) << QSize(40, 30);
}

void TestImageIO::thumbnails()
{
    QFETCH(QString, extension);
    QFETCH(QSize, size);
    QFETCH(QSize, bound);
    QFETCH(QSize, expectedSize);
    const QImage picture = smoothPicture(size.width(), size.height());
    const QString path = m_dir.filePath("thumb." + extension);
    QVERIFY(picture.save(path, nullptr, 95));
    const DecodeResult r = ImageIO::readThumbnail(path, bound);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.size(), expectedSize);
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    const QImage reference =
        picture.scaled(expectedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY2(meanError(r.image, reference) < 4.0,
             qPrintable(QString::number(meanError(r.image, reference))));
}

void TestImageIO::largeJpegDecodesCompletely()
{
    // Large pictures take another path to memory; every row must still arrive.
    QImage picture = smoothPicture(2400, 1300);
    for (int y = 0; y < picture.height(); y += 97)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    const QByteArray jpeg = ImageIO::encodeJpeg(picture, 95);
    const DecodeResult r = ImageIO::decode(jpeg);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.size(), picture.size());
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    QImage byQt;
    QVERIFY(byQt.loadFromData(jpeg, "JPEG"));
    QCOMPARE(r.image, byQt.convertToFormat(QImage::Format_RGB32));
    QVERIFY(meanError(r.image, picture) < 2.0);
    // Copies outlive the decoder's own bookkeeping.
    QImage copy = r.image;
    copy.setPixel(0, 0, qRgb(1, 2, 3));
    QCOMPARE(r.image.pixel(0, 0), byQt.pixel(0, 0));
}

void TestImageIO::jpegLayoutsMatchQt_data()
{
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("components");
    QTest::newRow("grey") << true << false << 1;
    QTest::newRow("grey progressive") << true << true << 1;
    QTest::newRow("colour progressive") << false << true << 3;
}

void TestImageIO::jpegLayoutsMatchQt()
{
    // Qt's reader runs the same libjpeg, so every pixel must agree with it.
    QFETCH(bool, grey);
    QFETCH(bool, progressive);
    QFETCH(int, components);
    QImage picture = smoothPicture(203, 117);
    if (grey)
        picture.convertTo(QImage::Format_Grayscale8);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    QVERIFY(writer.write(picture));
    const qsizetype sof = jpeg.indexOf(QByteArray::fromHex(progressive ? "ffc2" : "ffc0"));
    QVERIFY(sof > 0);
    QCOMPARE(int(uchar(jpeg[sof + 9])), components);

    const DecodeResult r = ImageIO::decode(jpeg);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    QImage byQt;
    QVERIFY(byQt.loadFromData(jpeg, "JPEG"));
    QCOMPARE(r.image, byQt.convertToFormat(QImage::Format_RGB32));
    // RGB32 words carry 0xff in their top byte; drawing code relies on it.
    for (int y = 0; y < r.image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(r.image.constScanLine(y));
        for (int x = 0; x < r.image.width(); ++x)
            QVERIFY2(line[x] >> 24 == 0xff, qPrintable(QString("at %1, %2").arg(x).arg(y)));
    }
    if (grey)
        for (int y = 0; y < r.image.height(); y += 7)
            for (int x = 0; x < r.image.width(); x += 5) {
                const QRgb p = r.image.pixel(x, y);
                QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
            }
}

namespace {

// The JPEG Plain with an EXIF segment holding only the orientation tag.
QByteArray withExif(const QByteArray& plain, int orientation, bool bigEndian)
{
    auto u16 = [bigEndian](int v) {
        QByteArray b(2, 0);
        b[bigEndian ? 0 : 1] = char(v >> 8);
        b[bigEndian ? 1 : 0] = char(v & 0xff);
        return b;
    };
    auto u32 = [&](quint32 v) {
        return bigEndian ? u16(int(v >> 16)) + u16(int(v & 0xffff))
                         : u16(int(v & 0xffff)) + u16(int(v >> 16));
    };
    QByteArray tiff = bigEndian ? QByteArray("MM") : QByteArray("II");
    tiff += u16(42) + u32(8) + u16(1);
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0); // SHORT, one value
    tiff += u32(0);                                                    // no further directory
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xff);
    return plain.left(2) + segment + body + plain.mid(2);
}

// A JPEG from Picture with an EXIF segment holding only the orientation tag.
QByteArray withExifOrientation(const QImage& picture, int orientation, bool bigEndian)
{
    return withExif(ImageIO::encodeJpeg(picture, 100), orientation, bigEndian);
}

} // namespace

void TestImageIO::jpegOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o << false;
    QTest::newRow("orientation 6, big-endian") << 6 << true;
    QTest::newRow("orientation 7, big-endian") << 7 << true;
}

void TestImageIO::jpegOrientation()
{
    // Eight flat blocks of different colours, four across and two down, so that every turn
    // and mirror puts a different colour in each place.
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    constexpr int kBlock = 16;
    const int w = 4 * kBlock;
    const int h = 2 * kBlock;
    const QRgb colours[8] = {qRgb(230, 30, 30),  qRgb(30, 200, 40),  qRgb(40, 40, 220),
                             qRgb(230, 220, 40), qRgb(220, 40, 220), qRgb(40, 210, 210),
                             qRgb(20, 20, 20),   qRgb(240, 240, 240)};
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, colours[(y / kBlock) * 4 + x / kBlock]);
    const QByteArray jpeg = withExifOrientation(picture, orientation, bigEndian);

    const DecodeResult r = ImageIO::decode(jpeg);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    const bool turned = orientation >= 5;
    QCOMPARE(r.image.size(), turned ? QSize(h, w) : QSize(w, h));
    // Where each shown pixel comes from in the stored picture.
    auto source = [&](int x, int y) -> QPoint {
        switch (orientation) {
        case 2:
            return {w - 1 - x, y};
        case 3:
            return {w - 1 - x, h - 1 - y};
        case 4:
            return {x, h - 1 - y};
        case 5:
            return {y, x};
        case 6:
            return {y, h - 1 - x};
        case 7:
            return {w - 1 - y, h - 1 - x};
        case 8:
            return {w - 1 - y, x};
        default:
            return {x, y};
        }
    };
    for (int y = kBlock / 2; y < r.image.height(); y += kBlock)
        for (int x = kBlock / 2; x < r.image.width(); x += kBlock) {
            const QRgb want = picture.pixel(source(x, y));
            const QRgb got = r.image.pixel(x, y);
            QVERIFY2(std::abs(qRed(got) - qRed(want)) <= 8 &&
                         std::abs(qGreen(got) - qGreen(want)) <= 8 &&
                         std::abs(qBlue(got) - qBlue(want)) <= 8,
                     qPrintable(QString("at %1, %2").arg(x).arg(y)));
        }
    QBuffer buffer;
    buffer.setData(jpeg);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    QCOMPARE(r.image, reader.read().convertToFormat(QImage::Format_RGB32));

    // A thumbnail fits its bound the way the picture is shown.
    const QString path = m_dir.filePath("turned.jpg");
    QVERIFY(writeBytes(path, jpeg));
    const DecodeResult t = ImageIO::readThumbnail(path, QSize(16, 16));
    QVERIFY2(t.ok(), qPrintable(t.error));
    QCOMPARE(t.image.size(), turned ? QSize(8, 16) : QSize(16, 8));
}

namespace {

// How a test JPEG is laid out.
struct Layout
{
    int lumaH = 2; // the luma component's sampling factors; chroma is 1 x 1
    int lumaV = 2;
    bool grey = false;
    bool progressive = false;
    int restartRows = 0; // a restart marker every this many MCU rows
};

// Encodes Picture with libjpeg itself, which lets a test choose every layout.
QByteArray encodeLayout(const QImage& picture, const Layout& layout)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = layout.grey ? 1 : 3;
    info.in_color_space = layout.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 88, TRUE);
    if (!layout.grey) {
        info.comp_info[0].h_samp_factor = layout.lumaH;
        info.comp_info[0].v_samp_factor = layout.lumaV;
    }
    if (layout.progressive)
        jpeg_simple_progression(&info);
    info.restart_in_rows = layout.restartRows;
    jpeg_start_compress(&info, TRUE);
    const QImage source = layout.grey ? picture.convertToFormat(QImage::Format_Grayscale8)
                                      : picture.convertToFormat(QImage::Format_RGB888);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPROW>(source.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Keeps the rows a reader hands over, and can refuse them after a number of calls.
class CollectedRows : public ImageIO::RgbRowSink
{
public:
    bool begin(int width, int height) override
    {
        picture = QImage(width, height, QImage::Format_RGB888);
        return true;
    }
    bool rows(const uchar* rgb, int count) override
    {
        if (calls++ == refuseAt)
            return false;
        const qsizetype rowBytes = qsizetype(picture.width()) * 3;
        for (int i = 0; i < count; ++i, ++next)
            std::memcpy(picture.scanLine(next), rgb + i * rowBytes, size_t(rowBytes));
        return true;
    }

    QImage picture;
    int next = 0;
    int calls = 0;
    int refuseAt = -1;
};

} // namespace

void TestImageIO::largeJpegLayouts_data()
{
    QTest::addColumn<int>("lumaH");
    QTest::addColumn<int>("lumaV");
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("restartRows");
    QTest::addColumn<int>("orientation"); // EXIF; 1 for none
    QTest::newRow("4:2:0") << 2 << 2 << false << false << 0 << 1;
    QTest::newRow("4:4:4") << 1 << 1 << false << false << 0 << 1;
    QTest::newRow("4:2:2") << 2 << 1 << false << false << 0 << 1;
    QTest::newRow("progressive 4:2:0") << 2 << 2 << false << true << 0 << 1;
    QTest::newRow("grey") << 1 << 1 << true << false << 0 << 1;
    QTest::newRow("restart markers") << 2 << 2 << false << false << 3 << 1;
    // Turned in the bands as they come: every turn and mirror.
    for (int o = 2; o <= 8; ++o)
        QTest::addRow("4:2:0, orientation %d", o) << 2 << 2 << false << false << 0 << o;
}

void TestImageIO::largeJpegLayouts()
{
    // Pictures from 8 MB on are decoded into memory faulted in ahead on another thread (in bands
    // on two threads when they are shown turned), and a file is streamed to a sink in bands:
    // both must give every pixel libjpeg gives, on an odd size whose last band is short and
    // whose last MCUs are partly outside the picture.
    QFETCH(int, lumaH);
    QFETCH(int, lumaV);
    QFETCH(bool, grey);
    QFETCH(bool, progressive);
    QFETCH(int, restartRows);
    QFETCH(int, orientation);
    QImage picture = smoothPicture(2053, 1031);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] ^= random.bounded(32u) * 0x010305u; // grain, so every band differs
    }
    QByteArray jpeg = encodeLayout(picture, Layout{lumaH, lumaV, grey, progressive, restartRows});
    if (orientation != 1)
        jpeg = withExif(jpeg, orientation, false);
    QBuffer buffer;
    buffer.setData(jpeg);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    const QImage byLibjpeg = reader.read().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(byLibjpeg.size(), orientation >= 5 ? QSize(1031, 2053) : QSize(2053, 1031));

    const DecodeResult r = ImageIO::decode(jpeg);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    QCOMPARE(r.image, byLibjpeg);

    const QString path = m_dir.filePath("large.jpg");
    QVERIFY(writeBytes(path, jpeg));
    CollectedRows streamed;
    QString error;
    QVERIFY2(ImageIO::readFileRows(path, streamed, &error), qPrintable(error));
    QCOMPARE(streamed.next, byLibjpeg.height());
    QCOMPARE(streamed.picture.convertToFormat(QImage::Format_RGB32), byLibjpeg);

    // A sink that stops takes no further rows; nothing is reported as wrong with the file.
    CollectedRows stopping;
    stopping.refuseAt = 2;
    QVERIFY(!ImageIO::readFileRows(path, stopping, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(stopping.calls, 3);

    // Cut in its middle, the file is refused both ways.
    QVERIFY(writeBytes(path, jpeg.left(jpeg.size() / 2)));
    QVERIFY(!ImageIO::readFile(path).ok());
    CollectedRows cut;
    QVERIFY(!ImageIO::readFileRows(path, cut, &error));
    QVERIFY2(error.contains("truncated"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestImageIO)
#include "tst_imageio.moc"
