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
// EndMarkerMissing tells that the file stops inside its last scan (see checkJpegStructure):
// it is then decoded when nothing but the end-of-image marker is missing, that is when every
// row's data and, for a progressive picture, every scan's data are all there, and refused as
// truncated otherwise.
JpegDecode readJpeg(const QByteArray& data, QSize bound, bool endMarkerMissing = false);

} // namespace ImageIO::detail
