#pragma once

#include <QByteArray>
#include <QString>

// Content checks that the decoders themselves do not make: recognising a format from its first
// bytes, and telling a complete file from a truncated one for the formats whose decoders
// quietly fill a missing tail with grey or black.
namespace ImageIO::detail {

// "jpeg", "png", "gif", "bmp", "tiff", "ico", "cur", "pcx", "tga", or empty when unknown.
QString sniffFormat(const QByteArray& data);

// Each returns an empty string when the file's structure is complete, otherwise the reason.
QString checkJpegStructure(const QByteArray& data);
QString checkGifStructure(const QByteArray& data);
QString checkBmpStructure(const QByteArray& data);

} // namespace ImageIO::detail
