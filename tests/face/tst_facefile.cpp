#include "FaceFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>

#include <cstring>

namespace {

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// The factors keep each channel below 256 at 40 x 30: 39 * 6 = 234, 29 * 8 = 232 and (39 + 29) * 3
// = 204. JPEG is lossy, so tests compare the encoded bytes or the decoded size, not these pixels.
QByteArray sampleJpeg()
{
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) * 3));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

// QVERIFY and QCOMPARE leave only this helper when they fail. The failure is recorded, but the
// calling test carries on with its next line.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// An unreadable file and an empty one both give an empty array, so callers compare the size or the
// content.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Fills the record byte by byte, including bytes that no field uses, so a later memcmp notices any
// that were not carried over. The cast keeps the low 8 bits: byte 8 is 255, byte 9 is 286 - 256 =
// 30.
TRegionRecord patternedRecord()
{
    TRegionRecord r;
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    for (int i = 0; i < kRegionRecordSize; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return r;
}

} // namespace

class TestFaceFile : public QObject
{
    Q_OBJECT
private slots:
    void twofishKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        // From the Twofish paper's test vectors (192-bit keys).
        QTest::newRow("paper 192")
            << fromHex("0123456789ABCDEFFEDCBA98765432100011223344556677") << QByteArray(16, '\0')
            << fromHex("CFD1D2E5A9BE9CDF501F13B892BD2248");
        QTest::newRow("zero key 192") << QByteArray(24, '\0') << QByteArray(16, '\0')
                                      << fromHex("EFA71F788965BD4453F860178FC19101");
        QTest::newRow("zero key 128") << QByteArray(16, '\0') << QByteArray(16, '\0')
                                      << fromHex("9F589F5CF6122C32B6BFEC2F2AE8C35A");
    }
    void twofishKnownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        auto tf = Botan::BlockCipher::create_or_throw("Twofish");
        tf->set_key(reinterpret_cast<const uint8_t*>(key.constData()), key.size());
        QByteArray out(16, '\0');
        tf->encrypt(reinterpret_cast<const uint8_t*>(plain.constData()),
                    reinterpret_cast<uint8_t*>(out.data()));
        QCOMPARE(out.toHex(), cipher.toHex());
    }

    void keyMaterial()
    {
        // x := length + offset; 128 times x := x * 134775813 + 1, take x >> 24.
        const QByteArray key = MakeFaceKey(1000);
        QCOMPARE(key.size(), 128);
        // Works out the first of the 128 steps by hand. The unsigned arithmetic wraps at 32 bits,
        // which is part of the sequence, and the top byte of the result is the key byte.
        uint32_t x = 1000u + kFaceSeedOffset;
        x = x * 134775813u + 1u;
        QCOMPARE(static_cast<uint8_t>(key[0]), static_cast<uint8_t>(x >> 24));
        // The same length must give the same key, because DecipherFacePayload is handed nothing
        // but the payload and has to derive the key again from its size.
        QCOMPARE(MakeFaceKey(1000), key);
        QVERIFY(MakeFaceKey(1001) != key);
        QCOMPARE(FaceCipherKey(1000).size(), 20);
    }

    // Our CFB-8 agrees with the library's own CFB mode with 8-bit feedback, and deciphering
    // (a run of registers at a time) gives back the plain bytes across the runs' seams.
    void cfb8MatchesLibraryMode()
    {
        // The lengths lie on both sides of the 16-byte block and of 256, where an error at a
        // boundary would show.
        for (int length : {1, 15, 16, 17, 255, 256, 257, 1000}) {
            QByteArray plain(length, '\0');
            for (int i = 0; i < length; ++i)
                plain[i] = char(i * 13 + 5);
            // Enciphering works in place, so the plain bytes are kept for the library's run and
            // for the final comparison.
            QByteArray ours = plain;
            EncipherFacePayload(ours);

            // Twofish takes keys of 16, 24 or 32 bytes. The face key has 20, so the last four stay
            // zero, and both sides have to pad alike to agree.
            QByteArray key(24, '\0');
            std::memcpy(key.data(), FaceCipherKey(length).constData(), 20);
            auto mode = Botan::Cipher_Mode::create_or_throw("Twofish/CFB(8)", Botan::ENCRYPTION);
            mode->set_key(reinterpret_cast<const uint8_t*>(key.constData()), key.size());
            // The shift register starts as 16 zero bytes.
            mode->start(std::vector<uint8_t>(16, 0));
            Botan::secure_vector<uint8_t> buf(plain.begin(), plain.end());
            mode->finish(buf);
            QCOMPARE(ours, QByteArray(reinterpret_cast<const char*>(buf.data()), length));
            // A very short text could come out unchanged by chance, one byte with odds of 1 in
            // 256, so a difference is demanded only from 16 bytes on.
            QVERIFY(length < 16 || ours != plain);
            DecipherFacePayload(ours);
            QCOMPARE(ours, plain);
        }
    }

    void effRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // With no payload the file consists of the record alone and must still be readable.
        QTest::newRow("0") << QByteArray();
        QTest::newRow("1") << QByteArray("A");
        QTest::newRow("15") << QByteArray(15, 'q');
        QTest::newRow("16") << QByteArray(16, '\x01');
        QTest::newRow("17") << QByteArray("seventeen bytes!!");
        QTest::newRow("jpeg") << sampleJpeg();
    }
    void effRoundTrip()
    {
        QFETCH(QByteArray, payload);
        QTemporaryDir dir;
        const QString path = dir.filePath("Model.eff");
        const TRegionRecord record = patternedRecord();
        QVERIFY(WriteEnciphered(payload, &record, path));
        // Feedback by single bytes needs no padding, so the payload keeps its length. That
        // matters, since the key depends on it.
        QCOMPARE(readBytes(path).size(), kRegionRecordSize + payload.size());
        if (payload.size() >= 16)
            QVERIFY(readBytes(path).mid(kRegionRecordSize) != payload);

        // Reads twice to show that the first read neither changes the file nor leaves anything
        // behind that alters the second.
        for (int pass = 0; pass < 2; ++pass) {
            TRegionRecord read{};
            QByteArray stream;
            QVERIFY(ReadFaceFile(path, read, stream));
            QCOMPARE(stream, payload);
            QVERIFY(std::memcmp(&read, &record, kRegionRecordSize) == 0);
        }
    }

    void jpegPayloadDecodes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Vessa.EFF");
        // Without a record the file still gets a record's worth of bytes in front, or the picture
        // would not be found behind it. The capital extension must also be recognised for the
        // payload to be deciphered.
        QVERIFY(WriteEnciphered(sampleJpeg(), nullptr, path));
        TRegionRecord record;
        QByteArray stream;
        QVERIFY(ReadFaceFile(path, record, stream));
        QImage image;
        QVERIFY(image.loadFromData(stream));
        QCOMPARE(image.size(), QSize(40, 30));
    }

    void extensionsAndSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("mff upper") << "a.MFF" << 4000 << true;
        QTest::newRow("eff mixed") << "a.Eff" << 4000 << true;
        QTest::newRow("jpg") << "a.jpg" << 4000 << false;
        QTest::newRow("no extension") << "mff" << 4000 << false;
        QTest::newRow("0 bytes") << "a.mff" << 0 << false;
        // One byte less than a record is refused; exactly 3260 bytes is accepted and gives an
        // empty payload.
        QTest::newRow("3259 bytes") << "a.mff" << 3259 << false;
        QTest::newRow("3260 bytes") << "a.mff" << 3260 << true;
    }
    void extensionsAndSizes()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i);
        writeBytes(path, bytes);

        // Both outputs hold known values beforehand, so a refused file can be shown to leave them
        // as they were.
        TRegionRecord record = patternedRecord();
        const TRegionRecord before = record;
        QByteArray stream("untouched");
        QCOMPARE(ReadFaceFile(path, record, stream), accepted);
        if (accepted) {
            QVERIFY(std::memcmp(&record, bytes.constData(), kRegionRecordSize) == 0);
            QCOMPARE(stream.size(), size - kRegionRecordSize);
        } else {
            QVERIFY(std::memcmp(&record, &before, kRegionRecordSize) == 0);
            QCOMPARE(stream, QByteArray("untouched"));
        }
    }

    void unreadableFileReportsError()
    {
        TRegionRecord record;
        QByteArray stream;
        QString error;
        QVERIFY(!ReadFaceFile("/nonexistent/folder/x.mff", record, stream, &error));
        QVERIFY(!error.isEmpty());
    }

    void writeFaceFile()
    {
        QTemporaryDir dir;
        const QByteArray picture = sampleJpeg();
        // An empty path and a missing picture are both refused, and the second must not leave an
        // empty file behind.
        QVERIFY(!WriteFaceFile(&picture, QString()));
        QVERIFY(!WriteFaceFile(nullptr, dir.filePath("none.mff")));
        QVERIFY(!QFile::exists(dir.filePath("none.mff")));

        const QString path = dir.filePath("Mine.mff");
        writeBytes(path, QByteArray(10000, 'z')); // replaced, not appended to
        QVERIFY(WriteFaceFile(&picture, path));
        const QByteArray bytes = readBytes(path);
        QCOMPARE(bytes.size(), kRegionRecordSize + picture.size());
        QCOMPARE(bytes.mid(kRegionRecordSize), picture);

        // A fresh face has no region outlined yet, so nothing reads its random points.
        TRegionRecord record;
        QByteArray stream;
        QVERIFY(ReadFaceFile(path, record, stream));
        // The random filler must not reach Defined or Count: a stray nonzero value there would
        // make the random points look like an outline.
        for (const TRegionPolygon& p : record.Regions) {
            QCOMPARE(int(p.Defined), 0);
            QCOMPARE(p.Count, 0);
        }

        QString error;
        QVERIFY(!WriteFaceFile(&picture, dir.filePath("missing/folder/x.mff"), &error));
        QVERIFY(!error.isEmpty());
    }

    void regionRecordWriteBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Face.mff");
        const QByteArray picture = sampleJpeg();
        QVERIFY(WriteFaceFile(&picture, path));
        TRegionRecord record;
        QByteArray stream;
        QVERIFY(ReadFaceFile(path, record, stream));
        // Taken after the file is complete, as the reference for every byte that the rewrite must
        // leave alone.
        const QByteArray before = readBytes(path);

        // Change region 1 only; bytes 0..3, 5..7 and region 4 must come back as they were.
        record.Regions[0].Defined = 1;
        record.Regions[0].Count = 3;
        record.Regions[0].Points[0] = {10, 20};
        QVERIFY(WriteRegionRecord(path, record));

        const QByteArray after = readBytes(path);
        // An equal size shows that the file was opened without truncating it; the next check shows
        // the picture in its old place.
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.mid(kRegionRecordSize), before.mid(kRegionRecordSize));
        QCOMPARE(after.mid(0, 4), before.mid(0, 4));
        QCOMPARE(after.mid(5, 3), before.mid(5, 3));
        QCOMPARE(after.mid(2448 + 12, 812), before.mid(2448 + 12, 812));
        TRegionRecord reread;
        QVERIFY(ReadFaceFile(path, reread, stream));
        QCOMPARE(reread.Regions[0].Count, 3);
        QCOMPARE(reread.Regions[0].Points[0].Y, 20);

        QFile::setPermissions(path, QFile::ReadOwner);
        QString error;
        if (!QFileInfo(path).isWritable()) { // root may write anyway
            QVERIFY(!WriteRegionRecord(path, record, &error));
            QVERIFY(!error.isEmpty());
        }
        // Makes the file writable again, because some systems refuse to delete read-only files and
        // the temporary folder is removed at the end.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The record is written only into a face file that is there, never into a model face.
    void regionRecordWriteRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::newRow("deleted face") << "Gone.mff" << QByteArray();
        // 4000 bytes would hold a record, so only the extension can be the reason for refusing.
        // The next two rows repeat this with other capitals.
        QTest::newRow("model face") << "Vessa.eff" << QByteArray(4000, 'e');
        QTest::newRow("model face, capitals") << "UPPER.EFF" << QByteArray(4000, 'e');
        QTest::newRow("model face, mixed case") << "Mixed.Eff" << QByteArray(4000, 'e');
        QTest::newRow("shorter than a record") << "Short.mff" << QByteArray(100, 's');
    }
    void regionRecordWriteRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!content.isEmpty())
            writeBytes(path, content);
        TRegionRecord record{};
        record.Regions[0].Defined = 1;
        QString error;
        QVERIFY(!WriteRegionRecord(path, record, &error));
        QVERIFY(error.contains(name));
        // A missing face must not be created by the attempt, and a refused file must keep each of
        // its bytes.
        if (content.isEmpty())
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(readBytes(path), content);
    }

    void usableCountClamps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("usable");
        // The count comes straight from a file and may be any number. usableCount brings it into
        // 0..100, so loops over the points stay within what a region holds.
        QTest::newRow("negative") << -5 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("fifty") << 50 << 50;
        QTest::newRow("hundred") << 100 << 100;
        QTest::newRow("huge") << 2000000000 << 100;
    }
    void usableCountClamps()
    {
        QFETCH(int, count);
        QFETCH(int, usable);
        TRegionPolygon p{};
        p.Count = count;
        QCOMPARE(p.usableCount(), usable);
    }
};

// A main without a GUI is enough, as QImage and the file functions need no window system.
QTEST_GUILESS_MAIN(TestFaceFile)
#include "tst_facefile.moc"
