// The face finder module (see FaceFinderModule.h): the only code of Lumisage that includes dlib.
#include "FaceFinderModule.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/image_transforms/interpolation.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

// Runs dlib's face detection and landmark placement on grey pictures for callers that see only C
// types. lumisage_facefinder_open builds this struct, which the searches and point placement then
// use until lumisage_facefinder_close deletes it. Each of those calls copies its picture into a
// dlib image of its own, so the struct is the only state shared between them. Exceptions end
// inside the functions, as null or -1, because they must not cross the C boundary.
struct LumisageFaceFinder
{
    dlib::frontal_face_detector detector;
    dlib::shape_predictor predictor;
};

namespace {

using GreyImage = dlib::array2d<unsigned char>;

// Goes row by row because the source rows may be padded: only `width` of every `stride` bytes are
// pixels.
void copyPicture(const LumisageGreyPicture& picture, GreyImage& grey)
{
    grey.set_size(picture.height, picture.width);
    for (long row = 0; row < picture.height; ++row)
        std::memcpy(&grey[row][0], picture.pixels + row * picture.stride,
                    static_cast<size_t>(picture.width));
}

void writeError(const char* text, char* error, size_t errorSize)
{
    if (!error || errorSize == 0)
        return;
    // strncpy writes no end byte when the text fills the space, so the last byte is set by hand: a
    // 512-byte buffer holds at most 511 characters.
    std::strncpy(error, text, errorSize - 1);
    error[errorSize - 1] = '\0';
}

// Intersection over union, from 0 (apart) to 1 (equal). Two 10 x 10 boxes shifted by 5 columns
// share 50 of 150 pixels, 0.33, and so pass the 0.3 limit. Two empty boxes give 0 rather than a
// division by zero.
double overlap(const dlib::rectangle& a, const dlib::rectangle& b)
{
    const double common = static_cast<double>(a.intersect(b).area());
    const double all = static_cast<double>(a.area() + b.area()) - common;
    return all > 0 ? common / all : 0;
}

} // namespace

extern "C" {

int lumisage_facefinder_version(void)
{
    return LUMISAGE_FACEFINDER_VERSION;
}

LumisageFaceFinder* lumisage_facefinder_open(const char* modelPath, char* error, size_t errorSize)
{
    try {
        // Owned here until release() below, so a model that fails to load frees the finder on the
        // way to the handlers.
        auto finder = std::make_unique<LumisageFaceFinder>();
        finder->detector = dlib::get_frontal_face_detector();
        dlib::deserialize(modelPath) >> finder->predictor;
        // Callers hand over room for exactly 136 numbers, so a model with another point count is
        // refused at once.
        if (finder->predictor.num_parts() != 68)
            throw dlib::error("not a 68-point model");
        return finder.release();
    } catch (const std::exception& e) {
        writeError(e.what(), error, errorSize);
    } catch (...) {
        writeError("unknown error", error, errorSize);
    }
    return nullptr;
}

void lumisage_facefinder_close(LumisageFaceFinder* finder)
{
    // A null finder is allowed: delete ignores it.
    delete finder;
}

int lumisage_facefinder_find_face(LumisageFaceFinder* finder, const LumisageGreyPicture* picture,
                                  int doubled, LumisageFaceBox* face, double* score)
{
    try {
        GreyImage grey;
        copyPicture(*picture, grey);
        if (doubled)
            dlib::pyramid_up(grey);
        std::vector<dlib::rect_detection> found;
        finder->detector(grey, found, 0.0);
        if (found.empty())
            return 0;

        auto best = std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a.rect.area() < b.rect.area();
        });
        // A copy, because `best` moves in the loop: comparing with the moving box could drift step
        // by step to a face that does not touch the largest.
        const dlib::rectangle largest = best->rect;
        for (auto it = found.begin(); it != found.end(); ++it)
            if (overlap(it->rect, largest) > 0.3 &&
                it->detection_confidence > best->detection_confidence)
                best = it;
        *face = {best->rect.left(), best->rect.top(), best->rect.right(), best->rect.bottom()};
        *score = best->detection_confidence;
        return 1;
    } catch (...) {
        return -1;
    }
}

int lumisage_facefinder_find_faces(LumisageFaceFinder* finder, const LumisageGreyPicture* picture,
                                   int doubled, LumisageFaceBox* faces, double* scores,
                                   int capacity)
{
    try {
        GreyImage grey;
        copyPicture(*picture, grey);
        if (doubled)
            dlib::pyramid_up(grey);
        std::vector<dlib::rect_detection> found;
        finder->detector(grey, found, 0.0);
        // With the largest first, a candidate needs comparing only with the boxes already kept.
        // Scores play no part in the choice here.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.rect.area() > b.rect.area(); });
        std::vector<dlib::rect_detection> kept;
        for (const auto& candidate : found) {
            bool covered = false;
            for (const auto& larger : kept)
                covered = covered || overlap(candidate.rect, larger.rect) > 0.3;
            if (!covered)
                kept.push_back(candidate);
        }
        // Cut only after overlapping boxes are dropped, so duplicates take no room from smaller
        // faces.
        const int count = std::min(capacity, static_cast<int>(kept.size()));
        for (int i = 0; i < count; ++i) {
            const dlib::rectangle& r = kept[static_cast<size_t>(i)].rect;
            faces[i] = {r.left(), r.top(), r.right(), r.bottom()};
            scores[i] = kept[static_cast<size_t>(i)].detection_confidence;
        }
        return count;
    } catch (...) {
        return -1;
    }
}

int lumisage_facefinder_place_points(const LumisageFaceFinder* finder,
                                     const LumisageGreyPicture* picture, const LumisageFaceBox* box,
                                     long points[136])
{
    try {
        GreyImage grey;
        copyPicture(*picture, grey);
        const dlib::rectangle area(dlib::point(box->left, box->top),
                                   dlib::point(box->right, box->bottom));
        const dlib::full_object_detection shape = finder->predictor(grey, area);
        if (shape.num_parts() != 68)
            return -1;
        for (unsigned long i = 0; i < 68; ++i) {
            points[2 * i] = shape.part(i).x();
            points[2 * i + 1] = shape.part(i).y();
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

} // extern "C"
