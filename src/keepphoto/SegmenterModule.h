#pragma once

// The segmenter module: OpenCV's graph cut behind a small C interface, built as a shared module
// of its own (LumisageSegmenter.so, beside the program file) that Segmenter opens with dlopen
// the first time a photograph is kept, so the program file links nothing of OpenCV and does not
// load it at every start.
//
// It divides a face picture into the person's own hair, the skin of face, ears and neck, the
// body (clothes) and the background, each as a soft cover (0..255 per pixel, the four adding up
// to 255), from the picture's colours and the 68 landmarks of its face. No call throws;
// failures are reported by the return value.

#include <stddef.h>

#define LUMISAGE_SEGMENTER_EXPORT __attribute__((visibility("default")))

// Raised whenever a declaration below changes, so that a module left from another build is
// refused rather than called wrongly.
#define LUMISAGE_SEGMENTER_VERSION 2

#ifdef __cplusplus
extern "C" {
#endif

// 32-bit pixels as Qt's RGB32 keeps them in memory on a little-endian machine: blue, green, red
// and an unused byte. Rows top to bottom, `stride` bytes apart.
typedef struct LumisageColourPicture
{
    const unsigned char* pixels;
    long width;
    long height;
    long stride;
} LumisageColourPicture;

// The covers written by lumisage_segmenter_segment, each width * height bytes, rows packed.
typedef struct LumisageSegments
{
    unsigned char* hair;
    unsigned char* skin;
    unsigned char* body;
    unsigned char* background;
} LumisageSegments;

// LUMISAGE_SEGMENTER_VERSION as the module was built.
LUMISAGE_SEGMENTER_EXPORT int lumisage_segmenter_version(void);

// What the hair is segmented for, in `flags`: without LUMISAGE_SEGMENT_HAIR_STRICT for taking
// it away (where hair and backdrop look alike, they count as hair: hair left behind shows
// more than backdrop filled in with backdrop); with it for cutting the hair out (they count
// as backdrop: backdrop taken along shows on every face the hairstyle is laid over).
#define LUMISAGE_SEGMENT_HAIR_STRICT 1

// Segments `picture` around the face whose landmarks are `points` (x0, y0, x1, y1, ..., picture
// pixels, the usual 68-point order). `outside` (width * height bytes, or null) marks with
// non-zero the pixels the photograph does not reach; they count as background and are never
// taken as samples. Returns 0, or -1 when it failed.
LUMISAGE_SEGMENTER_EXPORT int lumisage_segmenter_segment(const LumisageColourPicture* picture,
                                                         const double points[136],
                                                         const unsigned char* outside, int flags,
                                                         LumisageSegments* segments);

#ifdef __cplusplus
}
#endif
