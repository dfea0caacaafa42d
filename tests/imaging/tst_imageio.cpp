/*
 * Checks the ImageIO functions against picture fixtures on disk and against pictures generated in
 * memory. Most tests load a fixture's bytes, sometimes cut or patch them, write them to the shared
 * temporary folder under a chosen name, and pass that path to readFile. Several then give the same
 * bytes to decode, which has no file name to go by, so the two ways in must agree. Refusals are
 * judged by words in the error text as well as by the failure itself. The JPEG tests run the other
 * way: they encode a picture, then inspect its bytes or read it back.
 */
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
#include <cstdlib>
#include <cstring>

using ImageIO::DecodeResult;
using namespace TestPictures;

// Reading every picture format the program opens, refusing what is not a picture or is forged,
// writing JPEG files and making thumbnails.
class TestImageIO : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot with the one of the same name plus "_data": the data slot fills a table
    // and the test slot then runs once for each row. Renaming one without the other leaves QFETCH
    // with no column to read.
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
    void otherContentIsNotAPicture_data();
    void otherContentIsNotAPicture();
    void jpegIsBaselineJfif();
    void jpegQualityMatters();
    void writeJpegToFile();
    void writeJpegFailsCleanly();
    void transparentPictureIsSavedOnWhite();
    void thumbnails_data();
    void thumbnails();

private:
    // One folder serves the whole run, and its files stay there from one test to the next. Tests
    // such as extensionTable and thumbnails reuse a file name across rows, so each row has to
    // write its own file before reading it. The folder is removed with this object.
    QTemporaryDir m_dir;
};

// Qt Test calls this once before the other slots and runs none of them if it fails. A missing
// folder or fixture set is then reported once here, not as a failure in every test.
void TestImageIO::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFile::exists(fixture("colour.ppm")), "picture fixtures missing");
}

// Many rows share colour.ppm because the same picture is stored in different ways and has to come
// out identical. Rows with an expected file of their own hold other pixels. The tolerance is 0 in
// every row, so the match is exact, even for the JPEG.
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
    // RLE4 stores 4-bit palette indexes, so it can hold at most 16 colours and needs a reference
    // of its own.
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
    // These three files are compared with the same upright picture as the other 24-bit ones, so
    // the reader has to undo the stored row and column order. A reader that ignored the origin
    // would return a flipped picture of the right size, which only the pixel comparison would
    // catch.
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
    // The reference is checked first, so that a missing expected file shows up as such and not as
    // a size mismatch blamed on the reader.
    const QImage want = expected(pixels);
    QVERIFY(!want.isNull());

    const DecodeResult fromFile = ImageIO::readFile(fixture(file));
    QVERIFY2(fromFile.ok(), qPrintable(fromFile.error));
    QVERIFY(fromFile.error.isEmpty());
    QCOMPARE(fromFile.format, format);
    // Opaque pictures have to arrive as RGB32 whatever their stored depth, greyscale and palette
    // files included. Only targaKeepsItsAlpha expects ARGB32.
    QCOMPARE(fromFile.image.format(), QImage::Format_RGB32);
    QCOMPARE(fromFile.image.size(), want.size());
    QCOMPARE(countDifferent(fromFile.image, want, tolerance), 0);

    // The same bytes from memory, recognised by their content alone.
    const DecodeResult fromMemory = ImageIO::decode(readBytes(fixture(file)));
    QVERIFY2(fromMemory.ok(), qPrintable(fromMemory.error));
    QCOMPARE(fromMemory.format, format);
    // The file result has already been matched to the reference, so being equal to it proves the
    // memory result too.
    QCOMPARE(fromMemory.image, fromFile.image);
}

// Alpha in the fixture falls by 16 for each column: 255 at x = 0, 207 at x = 3 and 15 at x = 15. A
// seventeenth column would need -1, so the picture can't be wider than 16 pixels.
void TestImageIO::targaKeepsItsAlpha()
{
    const DecodeResult r = ImageIO::readFile(fixture("tga-32bit-alpha.tga"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.format(), QImage::Format_ARGB32);
    const QImage want = expected("colour.ppm");
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            QCOMPARE(qAlpha(r.image.pixel(x, y)), 255 - 16 * x);
            // Colour is compared without its alpha byte, because the reference is opaque. Even
            // nearly transparent pixels must keep their exact colour, so the reader must not
            // premultiply or blend them.
            QCOMPARE(r.image.pixel(x, y) & 0xffffffu, want.pixel(x, y) & 0xffffffu);
        }
}

// Each row pairs an extension with a fixture whose content suits it, so several extensions can
// share one source. The upper-case rows check that the lookup ignores case.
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
    // Only the size is compared, with the fixture read under its own name. The pixels are covered
    // by readsEveryFormat.
    QCOMPARE(r.image.size(), ImageIO::readFile(fixture(source)).image.size());
}

// The format and the pixels must both be those of the PNG, so the bytes pick the decoder. The
// extension still decides whether the file is opened at all, as unknownExtensionsFail shows.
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

// The bytes are a valid PNG that would decode under a known extension, so the name is the only
// possible cause of the refusal. readThumbnail has to apply the same rule as readFile.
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

// Fourteen sources give four damaged files each, and eight more rows cut or alter a file in a
// particular place, 64 in all. The file keeps the extension of its source, so it gets past the
// extension check and the content has to be what fails.
void TestImageIO::badInputFailsCleanly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QStringList sources = {"jpeg-photo.jpg",    "png-colour.png",   "bmp-24bit.bmp",
                                 "bmp-rle8.bmp",      "gif-colour.gif",   "tiff-lzw.tif",
                                 "ico-colour.ico",    "cur-colour.cur",   "tga-24bit-rle.tga",
                                 "tga-24bit-raw.tga", "tga-cmap-raw.tga", "pcx-24bit-rle.pcx",
                                 "pcx-24bit-raw.pcx", "pcx-8bit-rle.pcx"};
    // The fixed seed yields the same noise on every run, so a failing row can be repeated. The
    // generator runs on from source to source, so adding or reordering sources changes the noise
    // of those that follow.
    QRandomGenerator random(1234);
    for (const QString& source : sources) {
        const QByteArray whole = readBytes(fixture(source));
        const QString extension = source.mid(source.lastIndexOf('.'));
        QByteArray noise(1500, 0);
        for (char& c : noise)
            c = static_cast<char>(random.bounded(256));
        QTest::addRow("%s empty", qPrintable(source)) << "empty" + extension << QByteArray();
        // Twenty bytes end inside a BMP or PCX header but just past the 18-byte TGA header, so a
        // TGA reader sees a complete header with almost no pixel data after it.
        QTest::addRow("%s header only", qPrintable(source)) << "head" + extension << whole.left(20);
        QTest::addRow("%s half", qPrintable(source))
            << "half" + extension << whole.left(whole.size() / 2);
        QTest::addRow("%s random", qPrintable(source)) << "random" + extension << noise;
    }
    // Truncated just before the end: the last rows are missing.
    QTest::newRow("jpeg without its last bytes")
        << "tail.jpg" << readBytes(fixture("jpeg-photo.jpg")).chopped(40);
    // 48 bytes are sixteen 24-bit pixels, which already fill a multiple of four and need no row
    // padding.
    QTest::newRow("bmp without its last row")
        << "tail.bmp" << readBytes(fixture("bmp-24bit.bmp")).chopped(48);
    QTest::newRow("tga without its last pixel")
        << "tail.tga" << readBytes(fixture("tga-24bit-raw.tga")).chopped(3);
    QTest::newRow("pcx without its last run")
        << "tail.pcx" << readBytes(fixture("pcx-24bit-rle.pcx")).chopped(20);
    // The closing IEND chunk takes 12 bytes: four each for length, type and checksum, with no
    // data. The picture data is still complete here, yet the file must be refused.
    QTest::newRow("png without its end chunk")
        << "tail.png" << readBytes(fixture("png-colour.png")).chopped(12);
    QTest::newRow("tiff without its last strip")
        << "tail.tif" << readBytes(fixture("tiff-lzw.tif")).chopped(1);
    QTest::newRow("gif without its last block")
        << "tail.gif" << readBytes(fixture("gif-colour.gif")).chopped(10);
    // A restart marker where the file declares no restart interval: libjpeg stops decoding
    // there and would hand back grey rows.
    const QByteArray jpeg = readBytes(fixture("jpeg-photo.jpg"));
    // The search runs from the end to find the closing marker. The two extra bytes go in 200 bytes
    // before it and nothing is removed, so the inserted marker is the only damage. The scan data
    // has to be longer than 200 bytes for this to land inside it.
    const qsizetype scanEnd = jpeg.lastIndexOf(QByteArray::fromHex("ffd9"));
    QTest::newRow("jpeg with a marker inside its data")
        << "marker.jpg"
        << jpeg.left(scanEnd - 200) + QByteArray::fromHex("ffd3") + jpeg.mid(scanEnd - 200);
}

// Every row must fail in three ways: from a file, from memory and as a thumbnail. A thumbnail of 8
// x 8 needs little of the picture's detail, but damage must still be reported and not hidden by
// the reduction.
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

// The files are small but their headers claim enormous pictures. 100000 x 100000 is 10,000,000,000
// pixels, about 40 GB at four bytes each and more than a 32-bit count can hold.
void TestImageIO::forgedSizeFailsBeforeDecoding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    // PNG keeps its size in the IHDR chunk under a checksum. Patching the numbers in a fixture, as
    // done for the formats below, would break that checksum as well, so the chunks are put
    // together anew.
    QByteArray ihdr = be32(100000) + be32(100000);
    ihdr += QByteArray::fromHex("0802000000"); // 8-bit RGB
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", ihdr) +
                           pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) +
                           pngChunk("IEND", {});
    QTest::newRow("png 100000 x 100000") << "huge.png" << png;

    QByteArray bmp = readBytes(fixture("bmp-24bit.bmp"));
    // Width and height are 32-bit little-endian numbers at offsets 18 and 22 of a BMP file.
    putLe32(bmp, 18, 100000);
    putLe32(bmp, 22, 100000);
    QTest::newRow("bmp 100000 x 100000") << "huge.bmp" << bmp;

    QByteArray jpeg = readBytes(fixture("jpeg-photo.jpg"));
    // The frame header holds its marker (2 bytes), length (2) and sample depth (1), then height at
    // +5 and width at +7, high byte first. 0xEA60 is 60000. Without the check below, a marker that
    // was not found would give -1 and the wrong bytes would be patched.
    const int sof = jpeg.indexOf(QByteArray::fromHex("ffc0"));
    QVERIFY(sof > 0);
    jpeg[sof + 5] = jpeg[sof + 7] = char(0xEA); // 60000 x 60000
    jpeg[sof + 6] = jpeg[sof + 8] = char(0x60);
    QTest::newRow("jpeg 60000 x 60000") << "huge.jpg" << jpeg;

    QByteArray gif = readBytes(fixture("gif-colour.gif"));
    // Offsets 6 and 8 hold the size of the GIF's logical screen, not of a frame in it. 65535 is
    // the most these 16-bit fields can carry.
    putLe16(gif, 6, 65535);
    putLe16(gif, 8, 65535);
    QTest::newRow("gif 65535 x 65535") << "huge.gif" << gif;

    QByteArray tga = readBytes(fixture("tga-24bit-raw.tga"));
    putLe16(tga, 12, 65535);
    putLe16(tga, 14, 65535);
    QTest::newRow("tga 65535 x 65535") << "huge.tga" << tga;

    QByteArray pcx = readBytes(fixture("pcx-24bit-rle.pcx"));
    // PCX stores the last column and row, not a width and height, so 60000 means 60001 pixels when
    // counting starts at 0. The bytes per line are raised to the next even number, 60002, to keep
    // the header consistent. Otherwise it could be refused as invalid and not for its size.
    putLe16(pcx, 8, 60000);
    putLe16(pcx, 10, 60000);
    putLe16(pcx, 66, 60002);
    QTest::newRow("pcx 60001 x 60001") << "huge.pcx" << pcx;
}

// The words "too large" matter here: these files are also far too short for the size they claim,
// so a report of truncated data would mean that the size was checked too late.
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

// Each row changes one header field of a good PCX file, at the given byte offset, and names a word
// the error must contain. Offset 3 is bits per pixel, 4 and 6 the left and top edges, 8 the right
// edge, 65 the number of planes and 66 the bytes per line.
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
    // Bits per pixel and planes are single bytes. Writing 16 bits at offset 3 would also overwrite
    // the low byte of the left edge at offset 4, and the row would then test two changes at once.
    if (offset == 3 || offset == 65)
        pcx[offset] = static_cast<char>(value);
    else
        putLe16(pcx, offset, value);
    if (offset == 8) { // a plausible header for a picture the file cannot hold
        // The right edge of 20000 gives 20001 columns, and 3999 gives 4000 rows. A line needs
        // 20001 bytes per plane, rounded up to the even 20002. That is about 80 million pixels,
        // which the size limit has to let through for the error to be "truncated".
        putLe16(pcx, 10, 3999);
        putLe16(pcx, 66, 20002);
    }
    const QString path = m_dir.filePath("bad.pcx");
    QVERIFY(writeBytes(path, pcx));
    const DecodeResult r = ImageIO::readFile(path);
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(reason), qPrintable(r.error));
}

// Empty input and unrecognised input get different messages. detectFormat answers with an empty
// string when nothing fits.
void TestImageIO::decodeNeedsKnownContent()
{
    QVERIFY(ImageIO::decode(QByteArray()).error.contains("empty"));
    const DecodeResult text = ImageIO::decode("This is a text file, not a picture.\n");
    QVERIFY(!text.ok());
    QVERIFY(text.error.contains("not a picture"));
    QVERIFY(ImageIO::detectFormat("plain text").isEmpty());
    // TGA has no signature at its start, so recognising it without a file name depends on its
    // header fields making sense.
    QCOMPARE(ImageIO::detectFormat(readBytes(fixture("tga-cmap-rle.tga"))), QString("tga"));
    QCOMPARE(ImageIO::detectFormat(readBytes(fixture("pcx-1bit-rle.pcx"))), QString("pcx"));
    const DecodeResult missing = ImageIO::readFile(m_dir.filePath("missing.png"));
    QVERIFY(!missing.ok());
    // A file that can't be opened must be named in the error too, like one that can't be decoded.
    QVERIFY(missing.error.contains("missing.png"));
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
    // Text under a picture's name has to be reported as the wrong kind of content. Calling it
    // truncated would suggest a damaged picture, which is the other failure that
    // badInputFailsCleanly covers.
    QVERIFY2(r.error.contains(QStringLiteral("not a picture")), qPrintable(r.error));
    QVERIFY2(!r.error.contains(QStringLiteral("truncated")), qPrintable(r.error));
    QVERIFY2(r.error.count(name) == 1, qPrintable(r.error));
}

// Reads the encoder's output byte by byte, since decoding it again would not show whether it is
// baseline or how many components it has.
void TestImageIO::jpegIsBaselineJfif()
{
    const QByteArray jpeg = ImageIO::encodeJpeg(smoothPicture(64, 48), 90);
    QVERIFY(jpeg.startsWith(QByteArray::fromHex("ffd8ffe0")));
    // The JFIF name follows the start marker, the segment marker and a length, two bytes each,
    // hence offset 6. Its closing zero byte is part of the name, so the length 5 is given
    // explicitly; without it the byte array would end before the zero.
    QCOMPARE(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    const int sof = jpeg.indexOf(QByteArray::fromHex("ffc0"));
    QVERIFY(sof > 0);
    QCOMPARE(int(uchar(jpeg[sof + 4])), 8);                  // 8 bits a sample
    QCOMPARE(int(uchar(jpeg[sof + 9])), 3);                  // three components: 24-bit colour
    // Inside compressed data an FF byte is followed by 00 or a restart marker, so this pair can't
    // turn up there by chance.
    QCOMPARE(jpeg.indexOf(QByteArray::fromHex("ffc2")), -1); // not progressive
    QVERIFY(jpeg.endsWith(QByteArray::fromHex("ffd9")));

    // Even a grey picture is written with three components.
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    const QByteArray g = ImageIO::encodeJpeg(grey, 100);
    // A one-component greyscale file would have 1 at this offset.
    QCOMPARE(int(uchar(g[g.indexOf(QByteArray::fromHex("ffc0")) + 9])), 3);
}

void TestImageIO::jpegQualityMatters()
{
    const QImage picture = smoothPicture(96, 64);
    // Larger than any real error, so the first quality always passes. After that each quality must
    // give a strictly smaller error than the one before, and when the loop ends this holds the
    // error of quality 100.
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

// The folder is not created on demand: the write fails, names the file and leaves nothing behind.
void TestImageIO::writeJpegFailsCleanly()
{
    QString error;
    const QString path = m_dir.filePath("no-such-folder/0001.jpg");
    QVERIFY(!ImageIO::writeJpeg(smoothPicture(8, 8), path, 90, &error));
    QVERIFY(error.contains("0001.jpg"));
    QVERIFY(!QFile::exists(path));
    // Cleared so that the next check sees text from encodeJpeg and not what the failed write left.
    error.clear();
    QVERIFY(ImageIO::encodeJpeg(QImage(), 90, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // No error string is passed here, so the argument has to be optional on the failing path too.
    // A null picture must not leave an empty file.
    QVERIFY(!ImageIO::writeJpeg(QImage(), m_dir.filePath("nothing.jpg"), 90));
    QVERIFY(!QFile::exists(m_dir.filePath("nothing.jpg")));
}

// JPEG has no alpha. The fill is black with alpha 0, so simply dropping the alpha would give a
// grey value of 0, while laying it on white gives about 255. The limit of 250 leaves room for
// rounding in the encoder.
void TestImageIO::transparentPictureIsSavedOnWhite()
{
    QImage clear(16, 16, QImage::Format_ARGB32);
    clear.fill(qRgba(0, 0, 0, 0));
    const DecodeResult r = ImageIO::decode(ImageIO::encodeJpeg(clear, 100));
    QVERIFY(r.ok());
    QVERIFY(qGray(r.image.pixel(8, 8)) >= 250);
}

// The result fits inside the bound, keeps its proportions and rounds down: 300 x 900 in 53 x 73 is
// limited by height, and 300 * 73 / 900 = 24.3 gives 24. Likewise 330 * 480 / 640 = 247.5 gives
// 247.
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
    // Halving while decoding would give 320 columns, fewer than the 330 wanted. The decoder has to
    // deliver more than half size here and leave the rest to scaling, or the thumbnail would be
    // enlarged and blurred.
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
    // With no format given, Qt picks the writer from the extension. The source file therefore
    // comes from Qt and not from ImageIO::writeJpeg.
    QVERIFY(picture.save(path, nullptr, 95));
    const DecodeResult r = ImageIO::readThumbnail(path, bound);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.image.size(), expectedSize);
    QCOMPARE(r.image.format(), QImage::Format_RGB32);
    // The expected size already has its final proportions, so the aspect ratio is ignored. Keeping
    // it would turn 330 x 247 into 329 x 247, and the two pictures would no longer match in size.
    const QImage reference =
        picture.scaled(expectedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The limit allows for JPEG loss and for a different reduction method, but a shifted, cropped
    // or wrongly coloured thumbnail should exceed it.
    QVERIFY2(meanError(r.image, reference) < 4.0,
             qPrintable(QString::number(meanError(r.image, reference))));
}

// Runs the tests under a QCoreApplication, so no display is needed; QImage works without one. The
// .moc include has to stay because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestImageIO)
#include "tst_imageio.moc"
