#pragma once

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstdint>

// A face file: a 3260-byte make-up region record followed by a complete picture file, plain
// in ".mff" files and enciphered in ".eff" files (the model faces of the installation).
// All integers are little-endian; the structures below are the bytes on disk.

static_assert(std::endian::native == std::endian::little,
              "the region record is read and written as it lies in memory");

#pragma pack(push, 1)
struct TRegionPoint
{
    int32_t X;
    int32_t Y;
};

struct TRegionPolygon
{
    static constexpr int kMaxPoints = 100;

    uint8_t Defined;    // 0 = no outline
    uint8_t Padding[3]; // 0 when an outline is stored
    int32_t Count;      // points in use, 0..100 in a sound file
    int32_t Reserved;   // 0 when an outline is stored; never read
    TRegionPoint Points[kMaxPoints];

    // Count as it may be used: a damaged or never-outlined record can hold any number, and we
    // never read beyond the 100 stored points.
    int usableCount() const { return Count < 0 ? 0 : (Count > kMaxPoints ? kMaxPoints : Count); }
};

struct TRegionRecord
{
    int32_t Unused0;           // kept as read
    uint8_t CommitMark;        // set to 0 when an outline is committed; never read
    uint8_t Unused5[3];        // kept as read
    uint32_t LipLineColor;     // 0x00BBGGRR
    TRegionPolygon Regions[4]; // 1 left eye, 2 right eye, 3 lips, 4 unused
};
#pragma pack(pop)

static_assert(sizeof(TRegionPolygon) == 812);
static_assert(sizeof(TRegionRecord) == 3260);
static_assert(offsetof(TRegionRecord, LipLineColor) == 8);
static_assert(offsetof(TRegionRecord, Regions) == 12);
static_assert(offsetof(TRegionPolygon, Points) == 12);

inline constexpr int kRegionRecordSize = sizeof(TRegionRecord);

// Added to the payload length before the key material is drawn. Every reader and writer of
// ".eff" files uses this same value; changing it makes every model face unreadable.
inline constexpr uint32_t kFaceSeedOffset = 0x4C554D49u;

// Reads a face file. On success Record holds the first 3260 bytes, Stream the plain picture
// bytes (deciphered for ".eff"), and the result is true. False, with neither touched, when the
// extension is neither ".mff" nor ".eff" (any letter case), when the file cannot be read (the
// system's reason in *error) or when it is shorter than a region record.
bool ReadFaceFile(const QString& fileName, TRegionRecord& record, QByteArray& stream,
                  QString* error = nullptr);

// The same, for the bytes of a whole face file already in memory.
bool ParseFaceFile(const QByteArray& bytes, bool enciphered, TRegionRecord& record,
                   QByteArray& stream);

// Writes a new face file: a region record with its four regions not outlined (the other bytes
// random), then the whole of Stream. False, writing nothing,
// when Stream is missing or FileName is empty, or when the file cannot be written (the reason
// in *error). The file is written beside the target and renamed over it, so a failure never
// leaves a half-written face behind.
bool WriteFaceFile(const QByteArray* stream, const QString& fileName, QString* error = nullptr);

// Writes Record over the first 3260 bytes of an existing face file; its length and picture
// bytes stay as they were. Refuses, with the reason in *error, a model face (".eff" in any
// letter case), a file that is not there (it is never created) and one shorter than a record.
bool WriteRegionRecord(const QString& fileName, const TRegionRecord& record,
                       QString* error = nullptr);

// True for the name of a model face: extension ".eff" in any letter case.
bool IsModelFaceFile(const QString& fileName);

// The 128 bytes of key material for a payload of the given length.
QByteArray MakeFaceKey(int32_t payloadLength);

// The 20-byte SHA-1 key of a payload of the given length.
QByteArray FaceCipherKey(int32_t payloadLength);

// Enciphers or deciphers a payload in place (Twofish, CFB-8, zero start register).
void EncipherFacePayload(QByteArray& payload);
void DecipherFacePayload(QByteArray& payload);

// Sets up what the cipher needs once per process (the locked memory its keys live in), so that
// the first face opens without waiting for it. Safe to call from any thread, at any time.
void PrepareFaceCipher();

// Writes an ".eff" file: Record (or zeros) followed by the enciphered picture bytes. Only the
// tools that make the installation's model faces call this.
bool WriteEnciphered(const QByteArray& picture, const TRegionRecord* record,
                     const QString& fileName, QString* error = nullptr);
