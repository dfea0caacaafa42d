#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "ImageIO.h"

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
// A large picture is decoded in bands on two threads (see JpegReader.cpp); the pixels are the
// same either way.
JpegDecode readJpeg(const QByteArray& data, QSize bound, bool endMarkerMissing = false);

struct JpegStream
{
    QString error;        // the reason, when the file was taken on and could not be read
    bool handled = false; // false: left to the whole-picture path (other layouts, or turned)
    bool stopped = false; // the sink refused the picture or a band
};

// Decodes the JPEG as readJpeg() does, at full size, and hands its rows to Sink band by band
// as packed RGB while the next band is decoded; the whole picture is never held. Only files
// that need no turning by their EXIF orientation are handled.
JpegStream streamJpeg(const QByteArray& data, bool endMarkerMissing, RgbRowSink& sink);

} // namespace ImageIO::detail
