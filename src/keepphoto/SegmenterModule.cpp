// The segmenter module (see SegmenterModule.h): the only code of Lumisage that includes OpenCV.
//
// Two graph cuts, both seeded from the landmarks. The first tells the person from the
// background: the face inside the jaw line and the brows, the neck and the middle of the chest
// are surely the person; the corners far from the head are surely background; the head's
// likely outline (hair volume included) and the shoulders are probably the person. The second
// tells the person's own hair from the rest of the person: hair is sure only where a pixel above
// the usual hairline or beside the temples is far from the skin colour of the cheeks; the cheeks,
// nose, mouth and the middle of the chest are surely not hair. What is left of the person is
// skin where its colour is nearer the cheeks' than the clothes', or where it lies inside the
// face. Pale blonde hair, as light as the skin, is told from it by being less red. The
// backdrop's colours, clustered from the picture's edges beside and above the head, keep a
// wall of the hair's own colour from being taken for hair away from the crown. The hard
// answers are then made soft along the picture's own edges by a guided filter, which follows
// a fringe's strands where a hard cut would stair-step.
#include "SegmenterModule.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Geometry
{
    cv::Point2f points[68];
    float cx = 0;               // the middle of the face
    float browY = 0;            // the brows' mean height
    float chinY = 0;            // the chin
    float faceW = 0;            // jaw end to jaw end
    float faceH = 0;            // brows to chin
    float skullA = 0;           // the bare skull's half width
    float skullB = 0;           // and its height above the brows
    std::vector<cv::Point> jaw; // the jaw line closed over the brows
};

Geometry geometryOf(const double values[136])
{
    Geometry g;
    for (int i = 0; i < 68; ++i)
        g.points[i] = cv::Point2f(float(values[2 * i]) + 0.5f, float(values[2 * i + 1]) + 0.5f);
    float brow = 0;
    for (int i = 17; i <= 26; ++i)
        brow += g.points[i].y;
    g.browY = brow / 10;
    g.chinY = g.points[8].y;
    g.cx = (g.points[0].x + g.points[16].x + g.points[27].x + g.points[8].x) / 4;
    g.faceW = std::max(8.0f, float(cv::norm(g.points[16] - g.points[0])));
    g.faceH = std::max(8.0f, g.chinY - g.browY);
    g.skullA = g.faceW * 0.5f;
    g.skullB = g.faceH * 0.80f;
    for (int i = 0; i <= 16; ++i)
        g.jaw.push_back(g.points[i]);
    for (int i = 26; i >= 17; --i)
        g.jaw.push_back(cv::Point2f(g.points[i].x, g.points[i].y - 0.05f * g.faceH));
    return g;
}

// Whether (x, y) lies inside an ellipse about (cx, cy).
bool inEllipse(float x, float y, float cx, float cy, float a, float b)
{
    const float dx = (x - cx) / a;
    const float dy = (y - cy) / b;
    return dx * dx + dy * dy <= 1.0f;
}

// A mean and inverse covariance of colours, for distances from a colour model.
struct ColourModel
{

    cv::Vec3d mean{0, 0, 0};
    cv::Matx33d inverse = cv::Matx33d::eye();
    cv::Matx22d chromaInverse = cv::Matx22d::eye();
    bool valid = false;

    void fit(const std::vector<cv::Vec3f>& samples)
    {
        if (samples.size() < 12)
            return;
        cv::Vec3d sum{0, 0, 0};
        for (const cv::Vec3f& s : samples)
            sum += cv::Vec3d(s);
        mean = sum / double(samples.size());
        cv::Matx33d cov = cv::Matx33d::zeros();
        for (const cv::Vec3f& s : samples) {
            const cv::Vec3d d = cv::Vec3d(s) - mean;
            cov += d * d.t();
        }
        cov *= 1.0 / double(samples.size());
        chromaInverse = cv::Matx22d(cov(1, 1) + 16.0, cov(1, 2), cov(2, 1), cov(2, 2) + 16.0).inv();
        // A floor under the spread: a flat patch of skin would otherwise call its own shadow
        // a stranger.
        for (int i = 0; i < 3; ++i)
            cov(i, i) += 16.0;
        inverse = cov.inv();
        valid = true;
    }
    // The fit again on the samples near the first fit, twice: glasses' frames, a beard's edge
    // or a shadow among the samples would otherwise widen the model until hair fits it.
    void fitTrimmed(const std::vector<cv::Vec3f>& samples)
    {
        fit(samples);
        for (int round = 0; round < 2 && valid; ++round) {
            std::vector<cv::Vec3f> near;
            for (const cv::Vec3f& s : samples)
                if (distance(s) < 2.0)
                    near.push_back(s);
            if (near.size() < samples.size() / 3)
                break;
            fit(near);
        }
    }
    // The distance of the colour's hue and saturation alone (CIELAB a and b), whatever its
    // lightness: pale blonde hair is as light as lit skin but less red.
    double chromaDistance(const cv::Vec3f& colour) const
    {
        const cv::Vec2d d(colour[1] - mean[1], colour[2] - mean[2]);
        return std::sqrt(std::max(0.0, (d.t() * chromaInverse * d)(0)));
    }
    double distance(const cv::Vec3f& colour) const
    {
        const cv::Vec3d d = cv::Vec3d(colour) - mean;
        return std::sqrt(std::max(0.0, (d.t() * inverse * d)(0)));
    }
};

// He, Sun and Tang's guided filter with a grey guide: `input` made to follow the guide's edges.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& input, int radius, double eps)
{
    const cv::Size box(2 * radius + 1, 2 * radius + 1);
    cv::Mat meanI, meanP, meanIP, meanII;
    cv::boxFilter(guide, meanI, CV_32F, box);
    cv::boxFilter(input, meanP, CV_32F, box);
    cv::boxFilter(guide.mul(input), meanIP, CV_32F, box);
    cv::boxFilter(guide.mul(guide), meanII, CV_32F, box);
    const cv::Mat covIP = meanIP - meanI.mul(meanP);
    const cv::Mat varI = meanII - meanI.mul(meanI);
    const cv::Mat a = covIP / (varI + eps);
    const cv::Mat b = meanP - a.mul(meanI);
    cv::Mat meanA, meanB;
    cv::boxFilter(a, meanA, CV_32F, box);
    cv::boxFilter(b, meanB, CV_32F, box);
    cv::Mat out = meanA.mul(guide) + meanB;
    return cv::min(cv::max(out, 0.0), 1.0);
}

// Runs a graph cut from `mask` (GC_* labels); the answer's foreground as 0/1 floats.
cv::Mat cut(const cv::Mat& image, cv::Mat mask, int iterations)
{
    const int sure = cv::countNonZero(mask == cv::GC_FGD) + cv::countNonZero(mask == cv::GC_PR_FGD);
    const int not_ = cv::countNonZero(mask == cv::GC_BGD) + cv::countNonZero(mask == cv::GC_PR_BGD);
    cv::Mat answer(mask.size(), CV_32F, cv::Scalar(0));
    if (sure < 16 || not_ < 16)
        return answer;
    cv::Mat bgModel, fgModel;
    cv::grabCut(image, mask, cv::Rect(), bgModel, fgModel, iterations, cv::GC_INIT_WITH_MASK);
    const cv::Mat fg = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    fg.convertTo(answer, CV_32F, 1.0 / 255);
    return answer;
}

// The same at half the size, its answer enlarged back: the cut is the slow part, and the soft
// edges are laid along the picture's own edges at full size afterwards anyway. A label is
// kept at half size when any of the four pixels under it is surely labelled.
cv::Mat cutAtHalf(const cv::Mat& image, const cv::Mat& mask, int iterations)
{
    cv::Mat small;
    cv::resize(image, small, cv::Size((image.cols + 1) / 2, (image.rows + 1) / 2), 0, 0,
               cv::INTER_AREA);
    cv::Mat smallMask(small.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            int sureFg = 0, sureBg = 0, probableFg = 0, count = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int yy = std::min(mask.rows - 1, 2 * y + dy);
                    const int xx = std::min(mask.cols - 1, 2 * x + dx);
                    const uchar m = mask.at<uchar>(yy, xx);
                    sureFg += m == cv::GC_FGD;
                    sureBg += m == cv::GC_BGD;
                    probableFg += m == cv::GC_PR_FGD;
                    ++count;
                }
            uchar& m = smallMask.at<uchar>(y, x);
            if (sureBg == count)
                m = cv::GC_BGD;
            else if (sureFg == count)
                m = cv::GC_FGD;
            else if (sureFg + probableFg >= count / 2)
                m = cv::GC_PR_FGD;
        }
    const cv::Mat answer = cut(small, smallMask, iterations);
    cv::Mat full;
    cv::resize(answer, full, image.size(), 0, 0, cv::INTER_LINEAR);
    // Sure labels of the full size stay sure.
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x) {
            const uchar m = mask.at<uchar>(y, x);
            if (m == cv::GC_FGD)
                full.at<float>(y, x) = 1;
            else if (m == cv::GC_BGD)
                full.at<float>(y, x) = 0;
            else
                full.at<float>(y, x) = full.at<float>(y, x) >= 0.5f ? 1.0f : 0.0f;
        }
    return full;
}

void segment(const LumisageColourPicture& picture, const double values[136],
             const unsigned char* outside, bool strict, const LumisageSegments& out)
{
    // The cuts draw their first colour clusters at random: seeded, the same photograph is
    // always divided the same way, whatever was segmented before it.
    cv::setRNGSeed(7);
    const int w = int(picture.width);
    const int h = int(picture.height);
    const cv::Mat bgra(h, w, CV_8UC4, const_cast<unsigned char*>(picture.pixels),
                       size_t(picture.stride));
    cv::Mat image;
    cv::cvtColor(bgra, image, cv::COLOR_BGRA2BGR);
    cv::Mat lab;
    cv::cvtColor(image, lab, cv::COLOR_BGR2Lab);
    cv::Mat labF;
    lab.convertTo(labF, CV_32FC3);
    const cv::Mat away = outside ? cv::Mat(h, w, CV_8U, const_cast<unsigned char*>(outside))
                                 : cv::Mat(h, w, CV_8U, cv::Scalar(0));

    // Texture: hair is strands, skin is smooth. The local strength of the fine detail tells
    // blonde hair from the skin it matches in colour.
    cv::Mat greyTexture, detail, texture;
    cv::cvtColor(image, greyTexture, cv::COLOR_BGR2GRAY);
    cv::Laplacian(greyTexture, detail, CV_32F, 1);
    cv::boxFilter(cv::abs(detail), texture, CV_32F, cv::Size(5, 5));

    const Geometry g = geometryOf(values);
    cv::Mat face(h, w, CV_8U, cv::Scalar(0));
    cv::fillPoly(face, std::vector<std::vector<cv::Point>>{g.jaw}, cv::Scalar(255));
    cv::Mat faceCore;
    cv::erode(face, faceCore, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));

    // The cheeks, under the eyes and beside the nose, give the skin colour.
    cv::Mat cheeks(h, w, CV_8U, cv::Scalar(0));
    const auto& p = g.points;
    // The upper cheeks only: lower down a beard or the shadow of the jaw would teach the model
    // that dark is skin.
    const auto mid = [](cv::Point2f a, cv::Point2f b) { return (a + b) * 0.5f; };
    const std::vector<cv::Point> leftCheek{p[1], p[41], p[40], mid(p[39], p[31]), mid(p[2], p[31])};
    const std::vector<cv::Point> rightCheek{p[15], p[46], p[47], mid(p[42], p[35]),
                                            mid(p[14], p[35])};
    cv::fillPoly(cheeks, std::vector<std::vector<cv::Point>>{leftCheek, rightCheek},
                 cv::Scalar(255));
    cheeks &= faceCore;

    // The middle of the chest gives the clothes' colour: between the sides of the neck, where
    // long hair falling forward does not reach.
    const float chest = g.chinY + 0.45f * g.faceH;
    std::vector<cv::Vec3f> skinSamples, clothesSamples, wideClothesSamples;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (away.at<uchar>(y, x))
                continue;
            if (cheeks.at<uchar>(y, x))
                skinSamples.push_back(labF.at<cv::Vec3f>(y, x));
            else if (y > chest && std::abs(x - g.cx) < 0.3f * g.faceW)
                clothesSamples.push_back(labF.at<cv::Vec3f>(y, x));
            // Across the chest too: a jacket over the shirt, and long hair lying on it.
            if (y > chest && std::abs(x - g.cx) < 0.7f * g.faceW)
                wideClothesSamples.push_back(labF.at<cv::Vec3f>(y, x));
        }
    }
    std::vector<float> cheekTexture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (cheeks.at<uchar>(y, x))
                cheekTexture.push_back(texture.at<float>(y, x));
    float smooth = 6.0f;
    if (!cheekTexture.empty()) {
        std::nth_element(cheekTexture.begin(), cheekTexture.begin() + cheekTexture.size() * 9 / 10,
                         cheekTexture.end());
        smooth = std::max(3.0f, cheekTexture[cheekTexture.size() * 9 / 10]);
    }
    const auto strands = [&](int x, int y) { return texture.at<float>(y, x) > 1.8f * smooth; };
    ColourModel skin, clothes, wideClothes;
    skin.fitTrimmed(skinSamples);
    clothes.fitTrimmed(clothesSamples);
    wideClothes.fitTrimmed(wideClothesSamples);
    // The backdrop's colours, from the picture's edges beside and above the head and from what
    // lies far out from it there: a few clusters, as a busy backdrop has several colours.
    std::vector<cv::Vec3f> centres;
    {
        const float band = std::max(3.0f, 0.05f * float(w));
        std::vector<cv::Vec3f> samples;
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                const float fx = x + 0.5f;
                const float fy = y + 0.5f;
                if (away.at<uchar>(y, x) || fy > g.points[51].y)
                    continue;
                const bool edge = fx < band || fx > w - band || fy < band;
                const bool farOut =
                    !inEllipse(fx, fy, g.cx, g.browY, g.faceW * 1.15f, g.skullB * 1.75f) ||
                    fy < g.browY - g.skullB - 0.4f * g.faceH;
                if ((edge || farOut) && !inEllipse(fx, fy, g.cx, g.browY, g.skullA, g.skullB))
                    samples.push_back(labF.at<cv::Vec3f>(y, x));
            }
        if (samples.size() >= 60) {
            cv::Mat data(int(samples.size()), 3, CV_32F, samples.data());
            cv::Mat labels, found;
            cv::kmeans(data, 6, labels,
                       cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 10, 1.0),
                       1, cv::KMEANS_PP_CENTERS, found);
            // A colour of a few samples only is no colour of the backdrop: a lock of the hair
            // reaching the picture's edge, or the head of someone behind.
            std::vector<int> counts(size_t(found.rows), 0);
            for (int i = 0; i < labels.rows; ++i)
                ++counts[size_t(labels.at<int>(i))];
            for (int i = 0; i < found.rows; ++i)
                if (counts[size_t(i)] * 100 >= int(samples.size()) * 3)
                    centres.emplace_back(found.at<float>(i, 0), found.at<float>(i, 1),
                                         found.at<float>(i, 2));
        }
    }
    // How far a colour lies from the nearest of the backdrop's (CIELAB, 0..255 a channel).
    const auto fromBackdrop = [&](const cv::Vec3f& c) {
        float nearest = 1e9f;
        for (const cv::Vec3f& m : centres)
            nearest = std::min(nearest, float(cv::norm(c - m)));
        return nearest;
    };
    // Whether a colour is plainly not the cheeks' skin: far from its model, or much darker
    // than it and no colour of the backdrop. Dark hair over cheeks half in shadow passes the
    // first test; a grey wall behind a bald head is darker than its skin too.
    const auto notSkin = [&](const cv::Vec3f& c, double far) {
        return !skin.valid || skin.distance(c) > far ||
               (c[0] < skin.mean[0] - 40.0 && fromBackdrop(c) > 20.0f);
    };
    // Pale blonde or platinum hair: as light as the skin or lighter, of the skin's kind of
    // colour but plainly less red, and no colour of the backdrop.
    const auto pale = [&](const cv::Vec3f& c) {
        return skin.valid && c[0] > skin.mean[0] - 20.0 && skin.chromaDistance(c) > 3.0 &&
               fromBackdrop(c) > 12.0f;
    };
    // The hair's colour, from the crown above the usual hairline where it is not skin.
    ColourModel hairColour;
    {
        std::vector<cv::Vec3f> samples;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fy = y + 0.5f;
                if (away.at<uchar>(y, x) || fy > g.browY - 0.45f * g.faceH ||
                    !inEllipse(x + 0.5f, fy, g.cx, g.browY, g.skullA, g.skullB))
                    continue;
                const cv::Vec3f c = labF.at<cv::Vec3f>(y, x);
                if (notSkin(c, 5.0) || pale(c))
                    samples.push_back(c);
            }
        hairColour.fitTrimmed(samples);
    }

    // ---- the person against the background -----------------------------------------------
    cv::Mat mask(h, w, CV_8U, cv::Scalar(cv::GC_PR_BGD));
    const float skullTop = g.browY - g.skullB;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uchar& m = mask.at<uchar>(y, x);
            const float fx = x + 0.5f;
            const float fy = y + 0.5f;
            if (away.at<uchar>(y, x)) {
                m = cv::GC_BGD;
                continue;
            }
            const float below = (fy - g.chinY) / g.faceH; // faces below the chin
            const float across = std::abs(fx - g.cx) / g.faceW;
            if (faceCore.at<uchar>(y, x) ||
                (fy < g.browY &&
                 inEllipse(fx, fy, g.cx, g.browY, g.skullA * 0.8f, g.skullB * 0.85f)) ||
                (below > -0.1f && below < 0.35f && across < 0.17f) ||
                (below > 0.6f && across < 0.45f))
                m = cv::GC_FGD;
            else if ((fy < g.chinY &&
                      inEllipse(fx, fy, g.cx, g.browY, g.faceW * 0.92f, g.skullB * 1.45f)) ||
                     (below >= 0 && across < 0.5f + 1.3f * std::min(1.0f, below / 0.7f)))
                m = cv::GC_PR_FGD;
            // Surely backdrop: far out beside the head above the mouth (lower down long hair
            // may hang that far out), and high above the crown.
            else if ((fy < g.points[51].y &&
                      !inEllipse(fx, fy, g.cx, g.browY, g.faceW * 1.15f, g.skullB * 1.75f)) ||
                     fy < skullTop - 0.4f * g.faceH)
                m = cv::GC_BGD;
        }
    }
    // The backdrop's clustering drew from the seeded random numbers: seeded again, the cut
    // starts as it would without it.
    cv::setRNGSeed(7);
    cv::Mat person = cutAtHalf(image, mask, 3);

    // ---- the person's own hair against the rest of the person ---------------------------------
    // How far each pixel lies outside the face.
    cv::Mat besideFace, insideFace;
    cv::distanceTransform(255 - face, besideFace, cv::DIST_L2, 3);
    cv::distanceTransform(face, insideFace, cv::DIST_L2, 3);
    // Hair falls over the face's sides, inside the jaw line: a band along it beside the eyes
    // and cheeks, down to the nose, is left for the colours and the strands to decide.
    const auto inFaceSide = [&](int x, int y) {
        const float fx = x + 0.5f;
        const float fy = y + 0.5f;
        return face.at<uchar>(y, x) && fy < g.points[33].y &&
               insideFace.at<float>(y, x) < 0.1f * g.faceW &&
               (fx < g.points[36].x - 0.03f * g.faceW || fx > g.points[45].x + 0.03f * g.faceW);
    };
    cv::Mat hairMask(h, w, CV_8U, cv::Scalar(cv::GC_BGD));
    const float hairline = g.browY - 0.45f * g.faceH;
    int hairSeeds = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (person.at<float>(y, x) < 0.5f)
                continue;
            uchar& m = hairMask.at<uchar>(y, x);
            const float fx = x + 0.5f;
            const float fy = y + 0.5f;
            const double d = skin.valid ? skin.distance(labF.at<cv::Vec3f>(y, x)) : 10;
            const double dc = clothes.valid ? clothes.distance(labF.at<cv::Vec3f>(y, x)) : 10;
            const float across = std::abs(fx - g.cx) / g.faceW;
            const bool inFace = face.at<uchar>(y, x) != 0;
            // Away from the crown and the temples hair must not look like the backdrop: dark
            // hair against a dark wall is left for the cut to weigh, and the wall is no hair to
            // start from. Below the chin, where the backdrop was not sampled, long hair is
            // told by the crown's colour instead.
            const bool nearHead = (fy < hairline && inEllipse(fx, fy, g.cx, g.browY,
                                                              g.skullA * 0.9f, g.skullB * 0.9f)) ||
                                  (fy < g.points[2].y && across < 0.7f) || fy > g.chinY;
            const float backdrop = nearHead ? 1e9f : fromBackdrop(labF.at<cv::Vec3f>(y, x));
            if (cheeks.at<uchar>(y, x) ||
                (fy > g.chinY + 0.5f * g.faceH && across < 0.3f && dc < 3))
                m = cv::GC_BGD;
            // Sure hair on the crown and beside the temples only; further out what is not skin
            // may as well be the backdrop, and is left for the cut to weigh.
            else if ((notSkin(labF.at<cv::Vec3f>(y, x), 5.0) ||
                      (pale(labF.at<cv::Vec3f>(y, x)) && !inFace)) &&
                     backdrop > 10.0f &&
                     ((fy < hairline &&
                       inEllipse(fx, fy, g.cx, g.browY, g.skullA * 1.1f, g.skullB * 1.05f)) ||
                      (!inFace && fy < g.points[2].y && across > 0.5f && across < 0.7f) ||
                      // Beside the face, beyond where the ears reach, the person is hair
                      // unless it is plainly skin: blonde hair passes the skin's colour test.
                      // High shoulders reach up beside the jaw: not below the mouth, and not
                      // what looks like the clothes.
                      (!inFace && fy < g.points[57].y &&
                       besideFace.at<float>(y, x) > 0.14f * g.faceW && across < 0.9f &&
                       (!wideClothes.valid ||
                        wideClothes.distance(labF.at<cv::Vec3f>(y, x)) > 3.0)) ||
                      // Beside the neck, what has the crown's colour and is neither skin nor
                      // like anything across the chest is long hair.
                      (!inFace && fy > g.chinY && fy < g.chinY + 1.2f * g.faceH && across > 0.4f &&
                       across < 0.9f && dc > 5.0 && hairColour.valid &&
                       hairColour.distance(labF.at<cv::Vec3f>(y, x)) < 3.0 &&
                       (!wideClothes.valid ||
                        wideClothes.distance(labF.at<cv::Vec3f>(y, x)) > 3.0))))
                m = cv::GC_FGD, ++hairSeeds;
            else if (inFace && fy >= g.browY && inFaceSide(x, y))
                // Over the face's side hair must be plainly not skin, or have strands and the
                // crown's colour rather than the cheeks'.
                m = d > 4.0 || (strands(x, y) && hairColour.valid &&
                                hairColour.distance(labF.at<cv::Vec3f>(y, x)) < d)
                        ? cv::GC_PR_FGD
                        : cv::GC_PR_BGD;
            else if (inFace && fy >= g.browY)
                m = cv::GC_BGD; // eyes, lips and beard are the face's own
            else if ((fy < g.chinY &&
                      inEllipse(fx, fy, g.cx, g.browY, g.faceW * 0.9f, g.skullB * 1.45f)) ||
                     (fy >= g.chinY && !inFace && fy < g.chinY + 1.2f * g.faceH && across < 1.0f))
                // Below the chin what looks like the clothes is taken for them: a red jumper
                // is no auburn hair.
                // Below the chin, likely hair must look more like the crown than like anything
                // across the chest: a dark jacket under dark hair stays a jacket.
                m = d > 3.0 && backdrop > 6.0f && !(fy > g.chinY && dc < 2.5) &&
                            (fy <= g.chinY || !hairColour.valid || !wideClothes.valid ||
                             hairColour.distance(labF.at<cv::Vec3f>(y, x)) + 1.0 <
                                 wideClothes.distance(labF.at<cv::Vec3f>(y, x)))
                        ? cv::GC_PR_FGD
                        : cv::GC_PR_BGD;
            else
                m = inFace ? cv::GC_BGD : cv::GC_PR_BGD;
        }
    }
    cv::Mat hair =
        hairSeeds > 20 ? cutAtHalf(image, hairMask, 3) : cv::Mat(h, w, CV_32F, cv::Scalar(0));

    // Hair against a background of its own colour (dark hair on a dark backdrop): the cuts
    // cannot tell them apart, and the hair on the crown goes missing. Then the hair is taken to
    // be what is not skin within the head's likely outline.
    int hairy = 0, found = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = x + 0.5f;
            const float fy = y + 0.5f;
            if (away.at<uchar>(y, x) || fy > hairline ||
                !inEllipse(fx, fy, g.cx, g.browY, g.skullA, g.skullB) || !skin.valid ||
                !notSkin(labF.at<cv::Vec3f>(y, x), 5.0))
                continue;
            ++hairy;
            found += hair.at<float>(y, x) > 0.5f;
        }
    cv::Mat hairOnCrown(h, w, CV_32F, cv::Scalar(0));
    if (hairy > 50 && found * 10 < hairy * 6) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float fx = x + 0.5f;
                const float fy = y + 0.5f;
                if (!away.at<uchar>(y, x) && fy < g.browY && !face.at<uchar>(y, x) &&
                    inEllipse(fx, fy, g.cx, g.browY, g.skullA * 1.15f, g.skullB * 1.12f) &&
                    notSkin(labF.at<cv::Vec3f>(y, x), 4.5) &&
                    fromBackdrop(labF.at<cv::Vec3f>(y, x)) > 14.0f)
                    hairOnCrown.at<float>(y, x) = 1;
            }
    }
    // Inside the face below the brows only what is clearly not skin is hair: a shadow under the
    // brow or along the nose stays skin. Over the face's sides strands of the crown's colour
    // are hair too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (skin.valid &&
                !(inFaceSide(x, y) && strands(x, y) && hairColour.valid &&
                  hairColour.distance(labF.at<cv::Vec3f>(y, x)) <
                      skin.distance(labF.at<cv::Vec3f>(y, x))) &&
                skin.distance(labF.at<cv::Vec3f>(y, x)) <
                    (face.at<uchar>(y, x) && y + 0.5f > g.browY                           ? 4.0
                     : besideFace.at<float>(y, x) > 0.14f * g.faceW && y + 0.5f < g.chinY ? 1.0
                                                                                          : 2.0))
                hair.at<float>(y, x) = 0;
    // Hair of the skin's own colour beside the face and over the shoulders: told by its strands.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fy = y + 0.5f;
            const float across = std::abs(x + 0.5f - g.cx) / g.faceW;
            if (face.at<uchar>(y, x) || person.at<float>(y, x) < 0.5f || !strands(x, y))
                continue;
            if ((fy < g.chinY && across > 0.42f) ||
                (fy < g.chinY + 1.4f * g.faceH && across > 0.45f && across < 0.9f))
                hair.at<float>(y, x) = 1;
        }
    // Strands alone are single pixels: closed into the lock they belong to.
    cv::morphologyEx(hair, hair, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    // Under the chin, between the sides of the neck, lies the collar, not hair: hair falling
    // forward comes down beside the neck.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (y + 0.5f > g.chinY + 0.1f * g.faceH && std::abs(x + 0.5f - g.cx) < 0.3f * g.faceW)
                hair.at<float>(y, x) = 0;
    hair = cv::max(hair.mul(person), hairOnCrown);

    // Far out from the head the cuts reach into a backdrop of the hair's own kind of colour.
    // There, hair must differ from the colours of the surely-background corners; what does not
    // is taken for backdrop and stays as photographed.
    // For a cut-out it is nearer the head that hair and backdrop alike are taken for backdrop.
    const float sparedA = strict ? 0.7f : 0.85f;
    const float sparedB = strict ? 1.2f : 1.3f;
    if (!centres.empty()) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (hair.at<float>(y, x) < 0.5f || hairOnCrown.at<float>(y, x) > 0.5f)
                    continue;
                const float fx = x + 0.5f;
                const float fy = y + 0.5f;
                const cv::Vec3f c = labF.at<cv::Vec3f>(y, x);
                const bool farOut =
                    !inEllipse(fx, fy, g.cx, g.browY, g.faceW * sparedA, g.skullB * sparedB) &&
                    fy <= g.chinY;
                // For a cut-out, nearer the head too and below the chin: what has a colour of
                // the backdrop and not the crown's.
                const bool backdropNotHair =
                    strict && fromBackdrop(c) < 10.0f && hairColour.valid &&
                    hairColour.distance(c) > 3.0 &&
                    !(fy < g.browY &&
                      inEllipse(fx, fy, g.cx, g.browY, g.skullA * 0.9f, g.skullB * 0.9f));
                if ((farOut && fromBackdrop(c) < 14.0f) || backdropNotHair) {
                    hair.at<float>(y, x) = 0;
                    person.at<float>(y, x) = 0;
                }
            }
    }

    // Taken away, hair left behind shows more than backdrop filled in with backdrop: the hair
    // found is grown, a pixel at a time, into what has the crown's colour and is not skin, a
    // little way round it. Dark hair against a dark backdrop is found to its ends so.
    if (!strict && hairColour.valid) {
        cv::Mat grown = hair > 0.5f;
        const int steps = std::max(2, int(0.12f * g.faceW));
        for (int step = 0; step < steps; ++step) {
            cv::Mat wider;
            cv::dilate(grown, wider, cv::Mat());
            int added = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (!wider.at<uchar>(y, x) || grown.at<uchar>(y, x) || away.at<uchar>(y, x) ||
                        face.at<uchar>(y, x) || y + 0.5f > g.chinY + 1.2f * g.faceH)
                        continue;
                    const cv::Vec3f c = labF.at<cv::Vec3f>(y, x);
                    if (hairColour.distance(c) < 2.0 && notSkin(c, 4.0) &&
                        (y + 0.5f < g.chinY || !wideClothes.valid ||
                         wideClothes.distance(c) > 2.5)) {
                        grown.at<uchar>(y, x) = 255;
                        hair.at<float>(y, x) = 1;
                        person.at<float>(y, x) = 1;
                        ++added;
                    }
                }
            if (added == 0)
                break;
        }
    }

    // ---- skin against clothes among the rest --------------------------------------------------
    // Above the chin only the face, the bare skull and skin-coloured ears are skin; what else
    // the first cut took for the person there and is not hair is background after all.
    cv::Mat skinOf(h, w, CV_32F, cv::Scalar(0));
    cv::Mat personKept = cv::max(person, hair);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fx = x + 0.5f;
            const float fy = y + 0.5f;
            const cv::Vec3f c = labF.at<cv::Vec3f>(y, x);
            const double ds = skin.valid ? skin.distance(c) : 10;
            const double dc = clothes.valid ? clothes.distance(c) : 10;
            const bool inHead =
                face.at<uchar>(y, x) ||
                (fy < g.browY && inEllipse(fx, fy, g.cx, g.browY, g.skullA, g.skullB));
            if (fy < g.chinY - 0.1f * g.faceH) {
                // Beyond where the ears reach only plain skin is skin.
                const double plain = besideFace.at<float>(y, x) > 0.14f * g.faceW ? 1.5 : 4.0;
                if (inHead || (ds < plain && hair.at<float>(y, x) < 0.5f)) {
                    skinOf.at<float>(y, x) = 1;
                } else if (hair.at<float>(y, x) < 0.5f) {
                    personKept.at<float>(y, x) = 0;
                }
                continue;
            }
            skinOf.at<float>(y, x) =
                (face.at<uchar>(y, x) || (ds < 3.5 && ds < dc && !strands(x, y))) ? 1.0f : 0.0f;
        }
    }

    // ---- soft edges along the picture's own edges ----------------------------------------------
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    cv::Mat guide;
    grey.convertTo(guide, CV_32F, 1.0 / 255);
    const cv::Mat softPerson = guidedFilter(guide, personKept, 3, 1e-3);
    const cv::Mat softHair = guidedFilter(guide, hair, 2, 1e-3);
    const cv::Mat softSkin = guidedFilter(guide, skinOf, 2, 4e-3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            float pa = away.at<uchar>(y, x) ? 0.0f : softPerson.at<float>(y, x);
            float ha = std::min(softHair.at<float>(y, x), pa);
            const float rest = pa - ha;
            const float sa = rest * softSkin.at<float>(y, x);
            const int hairByte = int(std::lround(ha * 255));
            const int skinByte = int(std::lround(sa * 255));
            const int bodyByte = std::max(0, int(std::lround(pa * 255)) - hairByte - skinByte);
            out.hair[i] = uchar(hairByte);
            out.skin[i] = uchar(skinByte);
            out.body[i] = uchar(bodyByte);
            out.background[i] = uchar(std::max(0, 255 - hairByte - skinByte - bodyByte));
        }
    }
}

} // namespace

extern "C" {

int lumisage_segmenter_version(void)
{
    return LUMISAGE_SEGMENTER_VERSION;
}

int lumisage_segmenter_segment(const LumisageColourPicture* picture, const double points[136],
                               const unsigned char* outside, int flags, LumisageSegments* segments)
{
    if (!picture || !points || !segments || picture->width < 16 || picture->height < 16 ||
        picture->stride < picture->width * 4)
        return -1;
    try {
        segment(*picture, points, outside, (flags & LUMISAGE_SEGMENT_HAIR_STRICT) != 0, *segments);
        return 0;
    } catch (...) {
        return -1;
    }
}

} // extern "C"
