#include "FaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <botan/secmem.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

QString lowerExtension(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// CFB with 8-bit feedback over the whole payload as one byte stream. Botan's CFB mode
// processes whole segments per call, so the shift register is kept here.
void cfb8(QByteArray& data, bool decipher)
{
    const QByteArray key = FaceCipherKey(static_cast<int32_t>(data.size()));
    // The 160-bit digest becomes a 192-bit Twofish key, padded with zero bytes, exactly as
    // the Twofish key schedule extends short keys.
    std::array<uint8_t, 24> fullKey{};
    std::memcpy(fullKey.data(), key.constData(), 20);

    auto cipher = Botan::BlockCipher::create_or_throw("Twofish");
    cipher->set_key(fullKey.data(), fullKey.size());

    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    const qsizetype size = data.size();
    if (decipher) {
        // Deciphering, the register before each byte holds the 16 enciphered bytes before it,
        // all known already: the registers of a run of bytes are enciphered in one call.
        // Behind 16 zero bytes (the start register), the enciphered stream gives each register
        // as the 16 bytes that end just before its byte.
        QByteArray padded(16, '\0');
        padded.append(data);
        const auto* stream = reinterpret_cast<const uint8_t*>(padded.constData());
        constexpr qsizetype kRun = 256;
        std::array<uint8_t, 16 * kRun> registers{};
        std::array<uint8_t, 16 * kRun> out{};
        for (qsizetype start = 0; start < size; start += kRun) {
            const qsizetype count = std::min(kRun, size - start);
            for (qsizetype j = 0; j < count; ++j)
                std::memcpy(registers.data() + 16 * j, stream + start + j, 16);
            cipher->encrypt_n(registers.data(), out.data(), static_cast<size_t>(count));
            for (qsizetype j = 0; j < count; ++j)
                bytes[start + j] = static_cast<uint8_t>(bytes[start + j] ^ out[16 * j]);
        }
        registers.fill(0);
        out.fill(0);
    } else {
        std::array<uint8_t, 16> shift{};
        std::array<uint8_t, 16> out{};
        for (qsizetype i = 0; i < size; ++i) {
            cipher->encrypt(shift.data(), out.data());
            const uint8_t result = static_cast<uint8_t>(bytes[i] ^ out[0]);
            bytes[i] = result;
            std::memmove(shift.data(), shift.data() + 1, 15);
            shift[15] = result;
        }
        shift.fill(0);
        out.fill(0);
    }
    cipher->clear();
    fullKey.fill(0);
}

} // namespace

QByteArray MakeFaceKey(int32_t payloadLength)
{
    uint32_t x = static_cast<uint32_t>(payloadLength) + kFaceSeedOffset;
    QByteArray key(128, '\0');
    for (int i = 0; i < 128; ++i) {
        x = x * 134775813u + 1u;
        key[i] = static_cast<char>(x >> 24);
    }
    return key;
}

QByteArray FaceCipherKey(int32_t payloadLength)
{
    const QByteArray material = MakeFaceKey(payloadLength);
    auto sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    sha1->update(reinterpret_cast<const uint8_t*>(material.constData()), material.size());
    const auto digest = sha1->final();
    return QByteArray(reinterpret_cast<const char*>(digest.data()),
                      static_cast<qsizetype>(digest.size()));
}

void EncipherFacePayload(QByteArray& payload)
{
    cfb8(payload, false);
}

void DecipherFacePayload(QByteArray& payload)
{
    cfb8(payload, true);
}

void PrepareFaceCipher()
{
    // The first secure allocation maps and locks Botan's pool of key memory.
    Botan::secure_vector<uint8_t> key(1);
}

bool ReadFaceFile(const QString& fileName, TRegionRecord& record, QByteArray& stream,
                  QString* error)
{
    if (error)
        error->clear();
    const QString ext = lowerExtension(fileName);
    const bool enciphered = ext == QLatin1String(".eff");
    if (!enciphered && ext != QLatin1String(".mff"))
        return false;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool ok = ParseFaceFile(all, enciphered, record, stream);
    all.fill('\0');
    if (!ok && error)
        *error = QStringLiteral("The file is too short to be a face file.");
    return ok;
}

bool ParseFaceFile(const QByteArray& bytes, bool enciphered, TRegionRecord& record,
                   QByteArray& stream)
{
    if (bytes.size() < kRegionRecordSize)
        return false;
    std::memcpy(&record, bytes.constData(), kRegionRecordSize);
    stream = bytes.mid(kRegionRecordSize);
    if (enciphered)
        DecipherFacePayload(stream);
    return true;
}

bool WriteFaceFile(const QByteArray* stream, const QString& fileName, QString* error)
{
    if (error)
        error->clear();
    if (!stream || fileName.isEmpty())
        return false;

    // The record of a new face means nothing until its regions are outlined.
    // Its four regions are marked as not outlined, so nothing reads the random points before
    // the user has drawn them.
    QByteArray record(kRegionRecordSize, '\0');
    QRandomGenerator* random = QRandomGenerator::global();
    for (char& c : record)
        c = static_cast<char>(random->bounded(256));
    auto* regions = reinterpret_cast<TRegionRecord*>(record.data());
    for (TRegionPolygon& polygon : regions->Regions) {
        polygon.Defined = 0;
        std::memset(polygon.Padding, 0, sizeof polygon.Padding);
        polygon.Count = 0;
        polygon.Reserved = 0;
    }

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size() ||
        file.write(*stream) != stream->size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool IsModelFaceFile(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("eff"), Qt::CaseInsensitive) == 0;
}

bool WriteRegionRecord(const QString& fileName, const TRegionRecord& record, QString* error)
{
    if (error)
        error->clear();
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The model faces of the installation are never written, whatever the case of their name.
    if (IsModelFaceFile(fileName))
        return fail(QStringLiteral("%1 is a model face; model faces are never changed.")
                        .arg(QDir::toNativeSeparators(fileName)));
    QFile file(fileName);
    // Open without truncating and without creating: only the record at offset 0 of a face
    // that is still there is rewritten.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return fail(QStringLiteral("Cannot open file %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    if (file.size() < kRegionRecordSize)
        return fail(QStringLiteral("%1 is not a face file: it is shorter than its region record.")
                        .arg(QDir::toNativeSeparators(fileName)));
    if (!file.seek(0) ||
        file.write(reinterpret_cast<const char*>(&record), kRegionRecordSize) !=
            kRegionRecordSize ||
        !file.flush())
        return fail(QStringLiteral("Cannot write file %1: %2")
                        .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return true;
}

bool WriteEnciphered(const QByteArray& picture, const TRegionRecord* record,
                     const QString& fileName, QString* error)
{
    QByteArray payload = picture;
    EncipherFacePayload(payload);
    QByteArray head(kRegionRecordSize, '\0');
    if (record)
        std::memcpy(head.data(), record, kRegionRecordSize);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() ||
        file.write(payload) != payload.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
