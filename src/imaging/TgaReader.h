#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ImageIO::detail {

// Targa has no signature: true when the 18-byte header is self-consistent.
bool looksLikeTga(const QByteArray& data);

// Decodes every common Targa variant (raw and run-length, colour-mapped, 15/16/24/32-bit,
// grey, all four orientations). Returns a null picture and the reason on failure.
QImage readTga(const QByteArray& data, QString* error);

} // namespace ImageIO::detail
