#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Reading and writing picture files. Every decoder runs under an allocation limit and a
// largest accepted size, so a forged header cannot exhaust memory; a damaged or truncated file
// fails with a reason the caller can show.
namespace ImageIO {

// Largest picture we decode, in pixels (width * height), and largest side.
inline constexpr qint64 kMaxPixels = 100'000'000;
inline constexpr int kMaxSide = 32768;

struct DecodeResult
{
    QImage image;   // Format_RGB32 (or ARGB32 where the file has transparency); null on failure
    QString format; // "jpeg", "png", "bmp", "gif", "tiff", "tga", "ico", "cur", "pcx"
    QString error;  // the reason a picture could not be read; empty on success
    bool ok() const { return !image.isNull(); }
};

// Decodes a complete picture file held in memory, recognising the format from the content.
DecodeResult decode(const QByteArray& data);

// The format recognised from the content ("jpeg", "png", ...), or empty when unknown.
QString detectFormat(const QByteArray& data);

// Receives a picture's rows top to bottom as they are decoded, as packed RGB: three bytes a
// pixel, rows of Width * 3 bytes one after the other.
class RgbRowSink
{
public:
    virtual ~RgbRowSink() = default;
    // Called once before any row; false refuses the picture.
    virtual bool begin(int width, int height) = 0;
    // The next Count rows; false stops the reading. Calls come one at a time, in order, but
    // not necessarily on the reading thread.
    virtual bool rows(const uchar* rgb, int count) = 0;
};

// Reads a picture file as readFile() does, handing its rows to Sink instead of returning a
// picture. A JPEG that needs no turning is decoded in bands, each band handed over while the
// next is decoded, so that the whole picture is never held; other pictures are decoded whole
// first. Returns false on failure, with Error as readFile() gives it, or empty when the sink
// stopped the reading.
bool readFileRows(const QString& path, RgbRowSink& sink, QString* error);

// Reads a picture file, choosing the decoder by its extension (".jpg", ".jpeg", ".jpe", ".png",
// ".tif", ".tiff", ".pcx", ".gif", ".bmp", ".dib", ".rle", ".cur", ".ico", ".tga", ".targa",
// ".vda", ".icb", ".vst", ".win"). An unknown extension fails like an unreadable file; so do
// metafiles (".wmf", ".emf"), which no decoder here renders. A file whose content carries
// another known format's signature (a PNG saved as ".jpg") is read as what it is; one with no
// picture signature at all is not a picture (Targa, which has none, excepted). The error of a
// failed read is complete for a message box: "Cannot open file "PATH". " and the reason.
DecodeResult readFile(const QString& path);

// True when readFile() knows the extension of Path (any letter case).
bool isKnownExtension(const QString& path);

// Decodes a picture for a thumbnail no larger than Bound (aspect kept). JPEG files are decoded
// at a reduced scale, so a large photograph costs a fraction of a full decode. Fails as
// readFile() does.
DecodeResult readThumbnail(const QString& path, QSize bound);

// Baseline JFIF JPEG, 24-bit, with the given quality (1..100).
QByteArray encodeJpeg(const QImage& image, int quality, QString* error = nullptr);
// Writes a JPEG file, replacing Path only when the whole file was written. The error is
// complete for a message box: "Cannot create file "PATH". " and the reason.
bool writeJpeg(const QImage& image, const QString& path, int quality, QString* error = nullptr);

} // namespace ImageIO
