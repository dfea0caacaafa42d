#pragma once

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>

#include <cstdint>
#include <vector>

// Rebuilding the skin of a forehead that hair or a hat hid, for the model faces the build makes
// and for the photographs the face expert keeps: the same code makes both.

// One byte per pixel of a picture, non-zero where a pixel belongs.
struct PixelMask
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;

    PixelMask() = default;
    explicit PixelMask(QSize size)
        : width(size.width()), height(size.height()),
          bits(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0)
    {
    }
    bool operator()(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && bits[size_t(y) * width + x] != 0;
    }
    void set(int x, int y, bool on = true) { bits[size_t(y) * width + x] = on ? 1 : 0; }
};

// The pixels of a picture of `size` whose centres lie inside the path or the polygons.
PixelMask RasterizeMask(const QPainterPath& path, QSize size);
PixelMask RasterizeMask(const QList<QPolygonF>& polygons, QSize size);

// The height of a polyline (points left to right) at x, its ends carried on flat.
double PolylineY(const QPolygonF& line, double x);

// Where the skin is rebuilt and where its colour and grain come from, picture coordinates.
struct ForeheadSkin
{
    QPolygonF skinTop;     // the top of the bare skin on the forehead, left to right
    double sampleLeft = 0; // the columns whose skin colour the rebuilt forehead takes
    double sampleRight = 1e9;
    int sampleRowFirst = 2; // the rows below skinTop the skin colour is taken from
    int sampleRowLast = 5;
    QPolygonF foreheadSkin;  // photographed forehead skin below the hair
    QList<QPolygonF> cheeks; // photographed cheek skin
    double centreX = 114;    // the middle of the face, where the forehead catches most light
};

// Rebuilds the forehead above skinTop, in each column from a little above the top of `kept`
// down to skinTop, as a retoucher would: the shading continues the skin just below the hair, a
// little lighter towards the crown, and the grain is taken patch by patch from the photographed
// forehead and cheeks. Marks the rebuilt pixels in `rebuilt` (of the picture's size). The patch
// choice is seeded: the same picture always gets the same forehead.
void RebuildForehead(QImage& picture, const ForeheadSkin& params, const PixelMask& kept,
                     PixelMask& rebuilt);
