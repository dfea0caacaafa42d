#include "ImageIO.h"
#include "TestPictures.h"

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
using namespace TestPictures;

// Our JPEG decoder against libjpeg and Qt: files that end early, every layout of components and
// subsampling, large pictures and the EXIF orientation.
class TestJpegReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jpegEnd_data();
    void jpegEnd();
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

void TestJpegReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(fixture("colour.ppm")), "picture fixtures missing");
}

void TestJpegReader::jpegEnd_data()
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

void TestJpegReader::jpegEnd()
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

void TestJpegReader::largeJpegDecodesCompletely()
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

void TestJpegReader::jpegLayoutsMatchQt_data()
{
    QTest::addColumn<bool>("grey");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("components");
    QTest::newRow("grey") << true << false << 1;
    QTest::newRow("grey progressive") << true << true << 1;
    QTest::newRow("colour progressive") << false << true << 3;
}

void TestJpegReader::jpegLayoutsMatchQt()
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

void TestJpegReader::jpegOrientation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o << false;
    QTest::newRow("orientation 6, big-endian") << 6 << true;
    QTest::newRow("orientation 7, big-endian") << 7 << true;
}

void TestJpegReader::jpegOrientation()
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

void TestJpegReader::largeJpegLayouts_data()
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

void TestJpegReader::largeJpegLayouts()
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

QTEST_GUILESS_MAIN(TestJpegReader)
#include "tst_jpegreader.moc"
