#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ImageIO::detail {

// True when Data starts like a PCX file (manufacturer byte, known version and encoding).
bool looksLikePcx(const QByteArray& data);

// Decodes a PCX picture: 1-bit monochrome, 2-, 4- and 8-plane EGA, 2- and 4-bit packed,
// 8-bit with the 256-colour palette at the end, 24-bit as three planes and 32-bit as four,
// run-length encoded or raw. Returns a null picture and the reason on failure.
QImage readPcx(const QByteArray& data, QString* error);

} // namespace ImageIO::detail
