#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ImageIO::detail {

struct JpegDecode
{
    QImage image;         // Format_RGB32, turned by the file's EXIF orientation; null on failure
    QString error;        // the reason, when the file was taken on and could not be read
    bool handled = false; // false: a colour layout left to another decoder (CMYK, YCCK, ...)
};

// Decodes a grey or three-component (YCbCr or RGB) JPEG, baseline or progressive, with
// libjpeg-turbo straight into a 32-bit picture. A valid Bound asks for a picture that fits it
// (aspect kept, never enlarged): the file is then decoded at 1/2, 1/4 or 1/8 scale where that
// still covers the result, and smoothed to the exact size. The size is checked from the header
// before anything is allocated; truncated or corrupt data fails with a reason.
JpegDecode readJpeg(const QByteArray& data, QSize bound);

} // namespace ImageIO::detail
