#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Content checks that the decoders themselves do not make: recognising a format from its first
// bytes, and telling a complete file from a truncated one for the formats whose decoders
// quietly fill a missing tail with grey or black.
namespace ImageIO::detail {

// True when a picture of W x H pixels is within the largest size we decode.
bool acceptableSize(qint64 w, qint64 h);
// The reason given for a picture larger than that.
QString tooLarge(qint64 w, qint64 h);
// The reason given for a header whose width or height is zero or negative.
QString invalidSize(qint64 w, qint64 h);
// The reason a size that is not acceptable is refused: invalid, or too large.
QString sizeRefusal(qint64 w, qint64 h);
// Size scaled down to fit Bound with its aspect kept; unchanged when it fits already or Bound
// is not a valid size.
QSize fitted(QSize size, QSize bound);

// "jpeg", "png", "gif", "bmp", "tiff", "ico", "cur", "pcx", "tga", or empty when unknown.
QString sniffFormat(const QByteArray& data);

// The picture size a file's header declares, read without decoding anything; false when the
// header is too short or the format is not one probed here (jpeg, png, gif, bmp, tiff). For
// JPEG, Components receives the number of colour components.
bool probeSize(const QByteArray& data, const QString& format, qint64* width, qint64* height,
               int* components = nullptr);

// Each returns an empty string when the file's structure is complete, otherwise the reason.
// A JPEG file whose data simply stop inside the last scan of a Huffman-coded picture, where
// only the end-of-image marker may be missing, passes when EndMarkerMissing is given: it is
// set, and the decoder must then tell a whole scan from a cut one. Without it, such a file is
// truncated.
QString checkJpegStructure(const QByteArray& data, bool* endMarkerMissing = nullptr);
QString checkGifStructure(const QByteArray& data);
QString checkBmpStructure(const QByteArray& data);
QString checkTiffStructure(const QByteArray& data);
QString checkPngStructure(const QByteArray& data);

} // namespace ImageIO::detail
