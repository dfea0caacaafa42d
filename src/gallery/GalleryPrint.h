#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

// How a gallery picture goes onto paper: 2.8 inches wide at the device's horizontal
// resolution, as high as its proportions ask, at the top-left corner of the printable area.
namespace GalleryPrint {

// The printed width in device pixels: horizontal resolution (dots per inch) x 70 x 0.04,
// rounded to the nearest integer with halves to even.
int PrintedWidth(int dpiX);

// Printed width and the height that keeps the picture's proportions (height / width of the
// picture times the printed width, halves to even). The vertical resolution is not consulted.
// An empty picture gives an empty size.
QSize PrintedSize(int dpiX, QSize picture);

// Draws a white one-pixel frame into the picture: its top row, its left column, its
// last-but-one column and its last-but-one row. The last column and row stay as they were.
// Pictures smaller than 2 x 2 are left alone.
void FrameGalleryPicture(QImage& picture);

// Stretches the picture into (0, 0)-PrintedSize of the painter's device and returns that
// rectangle. Pixels are repeated, not blended, so the frame lines stay crisp on paper.
QRect DrawGalleryPage(QPainter& painter, const QImage& picture, int dpiX);

} // namespace GalleryPrint
