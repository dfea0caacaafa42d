#pragma once

// The face finder module: dlib's frontal face detector and 68-point shape predictor behind a
// small C interface. It is built as a shared module of its own (LumisageFaceFinder.so, beside
// the program file) that FaceLandmarks opens with dlopen when the model is first loaded, so the
// program file links nothing of dlib and does not load BLAS, LAPACK and the Fortran run-time
// at every start.
//
// The pictures handed over are 8-bit grey, rows top to bottom, `stride` bytes apart. Boxes are
// dlib's: left, top, right and bottom are all inside the box. No call throws; failures are
// reported by the return value.

#include <stddef.h>

#define LUMISAGE_FACEFINDER_EXPORT __attribute__((visibility("default")))

// Raised whenever a declaration below changes, so that a module left from another build is
// refused rather than called wrongly.
#define LUMISAGE_FACEFINDER_VERSION 2

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LumisageFaceFinder LumisageFaceFinder;

typedef struct LumisageGreyPicture
{
    const unsigned char* pixels;
    long width;
    long height;
    long stride;
} LumisageGreyPicture;

typedef struct LumisageFaceBox
{
    long left;
    long top;
    long right;
    long bottom;
} LumisageFaceBox;

// LUMISAGE_FACEFINDER_VERSION as the module was built.
LUMISAGE_FACEFINDER_EXPORT int lumisage_facefinder_version(void);

// Reads the 68-point shape predictor from `modelPath` and makes the face detector. Returns null
// when the model cannot be read, with the reason in `error` (at most errorSize bytes, ended by
// a zero byte).
LUMISAGE_FACEFINDER_EXPORT LumisageFaceFinder*
lumisage_facefinder_open(const char* modelPath, char* error, size_t errorSize);

LUMISAGE_FACEFINDER_EXPORT void lumisage_facefinder_close(LumisageFaceFinder* finder);

// Searches `picture` for frontal faces, enlarged twice first (dlib's pyramid_up) when `doubled`
// is non-zero. The face taken is the largest one, or the best-scoring face among those that
// overlap it by more than 0.3 (intersection over union); its box (in the searched picture, so
// doubled with it) and score are written to `face` and `score`. Returns 1 when a face was found,
// 0 when none was, -1 when the search failed. One search at a time per finder: the detector
// keeps scratch buffers.
LUMISAGE_FACEFINDER_EXPORT int lumisage_facefinder_find_face(LumisageFaceFinder* finder,
                                                             const LumisageGreyPicture* picture,
                                                             int doubled, LumisageFaceBox* face,
                                                             double* score);

// Searches `picture` as lumisage_facefinder_find_face does and writes every face found, at most
// `capacity` of them, the largest first, to `faces` and `scores`; faces overlapping a larger one
// by more than 0.3 (intersection over union) are left out. Returns how many were written, or -1
// when the search failed.
LUMISAGE_FACEFINDER_EXPORT int lumisage_facefinder_find_faces(LumisageFaceFinder* finder,
                                                              const LumisageGreyPicture* picture,
                                                              int doubled, LumisageFaceBox* faces,
                                                              double* scores, int capacity);

// Places the 68 points of the face in `box` of `picture`, writing x0, y0, x1, y1, ... (picture
// pixels) to `points`. Returns 0, or -1 when it failed.
LUMISAGE_FACEFINDER_EXPORT int lumisage_facefinder_place_points(const LumisageFaceFinder* finder,
                                                                const LumisageGreyPicture* picture,
                                                                const LumisageFaceBox* box,
                                                                long points[136]);

#ifdef __cplusplus
}
#endif
