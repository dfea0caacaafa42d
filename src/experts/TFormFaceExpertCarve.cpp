/*
 * Fits the working picture to the chosen face shape and turns the result into a face on the second
 * tab. Fitting detects landmarks, works out turn and placement on copies, then changes the picture
 * and records the result in m_fitted under the picture's cache key. The carves start from
 * carveCutOut(), which cuts out the part under the template and carries that record over to the
 * resampled picture. They fill m_restore for the restore brush, paint the face into Makeup1, store
 * an undo state and set Carved.
 */
#include "TFormFaceExpert.h"

#include "AppContext.h"
#include "BusyCursor.h"
#include "CursorTable.h"
#include "Cursors.h"
#include "DialogService.h"
#include "ExpertIcons.h"
#include "ExpertOpening.h"
#include "ExpertPictures.h"
#include "FaceFile.h"
#include "FaceFit.h"
#include "FaceLandmarks.h"
#include "FilePlaces.h"
#include "FormattingArea.h"
#include "FormattingTab.h"
#include "HelpService.h"
#include "ImageIO.h"
#include "InstallLayout.h"
#include "KeepPhoto.h"
#include "ModalResult.h"
#include "PictureControl.h"
#include "PictureView.h"
#include "PixelOps.h"
#include "TFormRotate.h"
#include "TFrameBox.h"
#include "TMakeup.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Placing the photograph's face under the shape from its landmarks, and carving the face out
// of it: by the shape's mask, by hand, or keeping the photograph.

namespace {

// The manual carve outlines the mask's region around this pixel, with the view's default
// magic-wand tolerance.
constexpr QPoint kMaskSeed(0, 310);
// The seed lies on the left edge near the bottom of the face picture: row 310, where the last of
// the 314 rows is 313.
constexpr int kMaskTolerance = 15;

} // namespace

namespace {

// The faces with every landmark moved by `move`, their boxes round the moved landmarks.
template <typename Move>
std::vector<FaceDetection> movedFaces(std::vector<FaceDetection> faces, Move move)
{
    // The faces come in by value, so the caller's own vector keeps its positions until the result
    // is assigned to it.
    for (FaceDetection& face : faces) {
        const QPointF a = move(QPointF(face.Face.topLeft()));
        const QPointF b = move(QPointF(face.Face.bottomRight()));
        // Landmarks count from pixel centres, while the moves work on pixel edges, hence the half
        // pixel added before and taken off after. Halving the picture moves a landmark at 3 to 3.5
        // * 0.5 - 0.5 = 1.25, not to 1.5.
        for (QPointF& p : face.Points)
            p = move(p + QPointF(0.5, 0.5)) - QPointF(0.5, 0.5);
        // A box turned with its face: the box of its turned corners, shrunk back to the size
        // it had, about its middle.
        const QPointF middle = (a + b) / 2;
        face.Face =
            QRectF(middle.x() - face.Face.width() / 2.0, middle.y() - face.Face.height() / 2.0,
                   face.Face.width(), face.Face.height())
                .toRect();
    }
    return faces;
}

} // namespace

// Works in two halves: everything up to the bounds check only calculates, and the rest changes the
// picture, the fit record and the frame. Keep new failure checks in the first half where possible,
// so that a refused fit leaves the picture and its placement alone.
bool TFormFaceExpert::bFitFaceClick()
{
    if (!m_landmarks || !m_landmarks->ready() || !Panel3->hasPicture())
        return false;
    const FaceFeatures target = ShapeFeatures(InstallDir, ShapeIndex);
    QSize size = ImageFace->picture().size();
    int degrees = 0;
    QSize reduced; // the size the photograph is reduced to before it is turned, if it must be

    std::vector<FaceDetection> faces;
    // A QImage gets a new cache key when its pixels change, so an equal key means the stored
    // landmarks still match. Moving or resizing the control leaves the key alone, which lets the
    // user click another face and fit again without a new detection.
    if (m_fitted && m_fitted->PictureKey == ImageFace->picture().cacheKey()) {
        // Fitted before and unchanged since: the faces lie where that fit left them.
        faces = m_fitted->Faces;
    } else {
        BusyCursor busy;
        faces = m_landmarks->detectAll(ImageFace->picture());
    }
    if (faces.empty()) {
        if (m_context.dialogs)
            m_context.dialogs->information(this, tr("No face was found in the picture."));
        return false;
    }
    // The face the user pointed at, else the one lying nearest where the shape wants the eyes:
    // a face placed there by hand is the one fitted, however small beside the others.
    QPointF at;
    if (m_pickAt) {
        at = *m_pickAt;
    } else {
        // Goes from template to panel to control coordinates, then to picture pixels. With a
        // picture 2000 pixels wide shown 500 wide, a point 100 into the control is pixel 400. The
        // lower limit of 1 avoids dividing by zero for a collapsed control.
        const QPointF eyes = (target.LeftEye + target.RightEye) / 2.0 + QPointF(ImageShape->pos());
        const QPointF onControl = eyes - QPointF(ImageFace->pos());
        at = QPointF(onControl.x() * size.width() / std::max(1, ImageFace->width()),
                     onControl.y() * size.height() / std::max(1, ImageFace->height()));
    }
    // A click counts for one fit only, even if that fit fails further down. When no face was found
    // at all, the function has already returned and the click is kept.
    m_pickAt.reset();
    // A negative answer falls back to the first face; the list is known not to be empty here.
    const int chosen = std::max(0, ChooseFace(faces, at));
    FaceFeatures features = FeaturesFromLandmarks(faces[size_t(chosen)].Points);
    // Level the eyes with the Rotate button's turn; the points turn with the picture.
    const double tilt = EyeLineTilt(features);
    // Tilts up to one degree are left alone, which spares the picture a resampling. Beyond that
    // the turn is in whole degrees: 1.4 gives 1 and 1.6 gives 2, so degrees is never 0 once this
    // branch is taken.
    if (std::abs(tilt) > 1.0) {
        degrees = static_cast<int>(std::lround(tilt));
        // A photograph whose turned picture would pass the largest picture the program
        // handles is reduced first, as far as needed.
        if (!WithinPictureLimits(RotatedSize(size, degrees)))
            reduced = ReducedToTurn(size, degrees);
    }

    // Where everything will lie, worked out before anything is changed.
    FaceFeatures placed = features;
    QSize placedSize = size;
    std::vector<FaceDetection> placedFaces = faces;
    // A default QSize is invalid, so isValid() doubles as the sign that a reduction is needed. The
    // reduction is applied before the turn here, and the real picture must go through the same two
    // steps in the same order.
    if (reduced.isValid()) {
        placed = ScaledFeatures(placed, placedSize, reduced);
        // The factors must be taken while placedSize still holds the size before the reduction.
        const double sx = double(reduced.width()) / placedSize.width();
        const double sy = double(reduced.height()) / placedSize.height();
        placedFaces = movedFaces(placedFaces,
                                 [sx, sy](QPointF p) { return QPointF(p.x() * sx, p.y() * sy); });
        placedSize = reduced;
    }
    if (degrees != 0) {
        placed = RotatedFeatures(placed, placedSize, degrees);
        // RotatedPoint() needs the size before the turn, so it is kept aside and placedSize is
        // replaced only after the points have moved.
        const QSize before = placedSize;
        placedFaces = movedFaces(
            placedFaces, [before, degrees](QPointF p) { return RotatedPoint(p, before, degrees); });
        placedSize = RotatedSize(placedSize, degrees);
    }
    // FitBounds() answers relative to the template; adding the template's position gives panel
    // coordinates, which the control's geometry uses.
    const QRect bounds = FitBounds(placed, placedSize, target).translated(ImageShape->pos());
    if (bounds.isEmpty()) {
        if (m_context.dialogs)
            m_context.dialogs->information(
                this, tr("The face is too small in the picture to be fitted."));
        return false;
    }

    if (degrees != 0) {
        // Reducing and turning work on this local copy, so running out of memory in either step
        // leaves the control's picture as it was.
        QImage picture = ImageFace->picture();
        QString error;
        if (reduced.isValid()) {
            BusyCursor busy;
            picture = PixelOps::resample(picture, reduced, PixelOps::ResampleFilter::Lanczos3);
            // A result of any other size is taken as a failed resampling; turning it would put the
            // landmarks worked out above in the wrong places.
            if (picture.size() != reduced) {
                showError(tr("There is not enough memory to reduce the picture to %1 × %2 "
                             "pixels.")
                              .arg(reduced.width())
                              .arg(reduced.height()));
                return false;
            }
        }
        const QImage turned = TurnPicture(picture, degrees, true, &error);
        if (turned.isNull()) {
            // TurnPicture() gives no message for a null picture, so an empty error ends the fit
            // without a dialog.
            if (!error.isEmpty())
                showError(error);
            return false;
        }
        ImageFace->setPicture(turned);
    }
    // The key is read after the turned picture is in the control. Read earlier, it would belong to
    // the old picture and the next fit or carve would treat this record as stale.
    m_fitted = FittedFace{ImageFace->picture().cacheKey(), placed, placedFaces, chosen};

    ImageFace->setGeometry(bounds);
    FrameBoxFormat->Attach(ImageFace);
    FrameBoxFormat->RepaintBox();

    QStringList hints;
    // chosen counts from 0, the message from 1. With a single face and a long enough photograph
    // the list stays empty, and setting it clears the hint of an earlier fit.
    if (faces.size() > 1)
        hints << tr("Face %1 of the %2 faces in the photograph was fitted. To fit another, click "
                    "it in the picture, then fit again.")
                     .arg(chosen + 1)
                     .arg(faces.size());
    // The photograph's bottom edge above the bottom of the face picture: no shoulders there.
    if (bounds.bottom() + 1 < ImageShape->y() + kFaceHeight && bounds.top() <= ImageShape->y())
        hints << tr("The photograph ends above the shoulders of the shape: below it the face will "
                    "be white.");
    setHint(hints.join(QLatin1Char(' ')));
    if (reduced.isValid() && m_context.dialogs) {
        m_context.dialogs->information(
            this, tr("The picture was too large to be turned whole; it has been reduced to %1 × "
                     "%2 pixels first.")
                      .arg(reduced.width())
                      .arg(reduced.height()));
    }
    return true;
}

void TFormFaceExpert::setHint(const QString& text)
{
    Hint->setText(text);
}

// Cuts out the face picture for the carves and keeps the fit record usable. Cutting can replace
// the working picture with a resampled one, so callers that need its size or key must read them
// again afterwards.
QImage TFormFaceExpert::carveCutOut()
{
    QString error;
    if (!Panel3->ensureTemplate(ShapeTemplateFile(InstallDir, ShapeIndex), &error)) {
        showError(error);
        return {};
    }
    // Whether the fit is current, and the old size, must be noted before the cut: afterwards the
    // picture may have a new key and the comparison would fail.
    const bool fitted = m_fitted && m_fitted->PictureKey == ImageFace->picture().cacheKey();
    const QSize before = ImageFace->picture().size();
    const QImage cut = Panel3->cutOutUnderTemplate(&error);
    if (cut.isNull()) {
        showError(error);
        return {};
    }
    // The carve resamples the working picture; the face the fit found is still where it was.
    if (fitted) {
        const QImage& picture = ImageFace->picture();
        const double sx = double(picture.width()) / std::max(1, before.width());
        const double sy = double(picture.height()) / std::max(1, before.height());
        // The landmarks are scaled with the picture and stored under its new key. A picture
        // reduced from 2000 to 500 pixels in width gives sx = 0.25.
        m_fitted = FittedFace{
            picture.cacheKey(), ScaledFeatures(m_fitted->Features, before, picture.size()),
            movedFaces(m_fitted->Faces,
                       [sx, sy](QPointF p) { return QPointF(p.x() * sx, p.y() * sy); }),
            m_fitted->Chosen};
    }
    return cut;
}

void TFormFaceExpert::tbCarveAutoClick()
{
    if (!Panel3->hasPicture())
        return;
    const QImage cut = carveCutOut();
    if (cut.isNull())
        return;
    // The restore brush gets the cut-out before the mask is applied, so it can bring back what the
    // mask removes.
    m_restore = cut;
    leaveRestore();

    Makeup1->clearSelection();
    Makeup1->setPictureSize(QSize(kFaceWidth, kFaceHeight));
    {
        // The inner block ends the painter before the view is told of the change. Source mode
        // copies the pixels outright instead of blending them with the previous face.
        QPainter painter(&Makeup1->picture());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, cut);
    }
    Makeup1->pictureChanged();

    QString error;
    const QImage mask = ReadPictureFile(ShapeMaskFile(InstallDir, ShapeIndex), &error);
    if (mask.isNull()) {
        showError(error);
        return;
    }
    ApplyCarvingMask(Makeup1->picture(), mask);
    Makeup1->pictureChanged();

    // Comes after the mask, so that the undo state is taken from the carved face and not from the
    // bare cut-out.
    Makeup1->saveUndo();
    Carved = true;
    setActiveTab(TabSheetMakeup);
    if (m_context.dialogs)
        m_context.dialogs->information(this, tr("Use eraser tools to carve the ears preciseley"));
}

// Cuts out the face, finds its landmarks, marks where the photograph is missing and hands all
// three to KeepPhoto(). The face on the second tab and m_restore are replaced only once that has
// succeeded.
void TFormFaceExpert::bKeepPhotoClick()
{
    if (!Panel3->hasPicture())
        return;
    BusyCursor busy;
    const QImage cut = carveCutOut();
    if (cut.isNull())
        return;
    const std::optional<FacePoints> points = pointsInFacePicture(cut);
    if (!points) {
        if (m_context.dialogs)
            m_context.dialogs->information(
                this, tr("No face was found under the shape. Place the face in the frame, or fit "
                         "it automatically, then keep the photo."));
        return;
    }
    const QImage outside = outsideOfPhotograph();
    const KeepPhotoResult kept = KeepPhoto(cut, *points, outside);
    if (!kept.ok()) {
        showError(kept.Error);
        return;
    }
    // Here the brush paints from the picture KeepPhoto() supplies for it, not from the plain
    // cut-out as in the other carves.
    m_restore = kept.Restore;
    takeFace(kept.Face);
    setHint(PhotoEndsAboveShoulders(outside, *points, kFaceHeight)
                ? tr("The photograph ends above the shoulders of the shape: below it the face is "
                     "white.")
                : QString());
}

// Prefers the landmarks of the last fit, mapped through the control's present place and size, so
// moving the frame after a fit is allowed for. Callers run carveCutOut() first, which renews the
// key this test relies on.
std::optional<FacePoints> TFormFaceExpert::pointsInFacePicture(const QImage& cut)
{
    if (m_fitted && m_fitted->PictureKey == ImageFace->picture().cacheKey() &&
        m_fitted->Chosen < int(m_fitted->Faces.size())) {
        const QRect bounds(ImageFace->pos() - ImageShape->pos(), ImageFace->size());
        return PointsInFacePicture(m_fitted->Faces[size_t(m_fitted->Chosen)].Points,
                                   ImageFace->picture().size(), bounds);
    }
    if (!m_landmarks || !m_landmarks->ready())
        return std::nullopt;
    // The cut-out already has the face picture's coordinates, so these points need no mapping.
    // Among several faces the one nearest the horizontal middle, 114, at the shape's eye height is
    // taken.
    const std::vector<FaceDetection> faces = m_landmarks->detectAll(cut);
    if (faces.empty())
        return std::nullopt;
    const QPointF middle(kFaceWidth / 2.0, kShapeEyeY);
    return faces[size_t(std::max(0, ChooseFace(faces, middle)))].Points;
}

QImage TFormFaceExpert::outsideOfPhotograph() const
{
    QImage outside(kFaceWidth, kFaceHeight, QImage::Format_Grayscale8);
    outside.fill(255);
    // A photograph at (-10, 5) from the template, sized 200 x 400, is clipped to columns 0 to 189
    // and rows 5 to 313; the rest stays 255. Without any overlap the rectangle is empty and the
    // loop does not run.
    const QRect reached =
        QRect(ImageFace->pos() - ImageShape->pos(), ImageFace->size()) & outside.rect();
    for (int y = reached.top(); y <= reached.bottom(); ++y)
        std::fill(outside.scanLine(y) + reached.left(), outside.scanLine(y) + reached.right() + 1,
                  uchar(0));
    return outside;
}

// Expects a finished face, so no mask is applied here. The caller sets m_restore itself.
void TFormFaceExpert::takeFace(const QImage& face)
{
    leaveRestore();
    Makeup1->clearSelection();
    Makeup1->setPictureSize(QSize(kFaceWidth, kFaceHeight));
    {
        QPainter painter(&Makeup1->picture());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, face);
    }
    Makeup1->pictureChanged();
    Makeup1->saveUndo();
    Carved = true;
    setActiveTab(TabSheetMakeup);
}

// With a photograph, the mask's outline becomes a selection over the cut-out. Without one, the
// mask and its selection are simply loaded into Makeup1 and the tab stays as it is.
void TFormFaceExpert::bCutByHandClick()
{
    // The cut-out first: when it cannot be made, nothing has changed.
    QImage cut;
    if (Panel3->hasPicture()) {
        cut = carveCutOut();
        if (cut.isNull())
            return;
    }
    const QString maskFile = ShapeMaskFile(InstallDir, ShapeIndex);
    QFile file(maskFile);
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        showError(tr("Cannot open file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(maskFile), file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (!Makeup1->loadFromData(bytes, &error)) {
        showError(tr("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(maskFile), error));
        return;
    }
    // This refers to Makeup1's own picture, so the selection must be made before the cut-out is
    // painted over the mask. A mask of fewer than 311 rows does not contain the seed and gets no
    // selection.
    const QImage& mask = Makeup1->picture();
    if (QRect(QPoint(0, 0), mask.size()).contains(kMaskSeed))
        Makeup1->setSelection(PixelOps::floodSelect(mask, kMaskSeed, kMaskTolerance));
    else
        Makeup1->clearSelection();

    // A failed cut has already returned, so null here can only mean that there was no photograph.
    if (cut.isNull())
        return;
    m_restore = cut;
    leaveRestore();
    {
        // The cut-out replaces the mask's pixels while the selection made from them is kept;
        // unlike the other carves, this one must not clear it here.
        QPainter painter(&Makeup1->picture());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, cut);
    }
    Makeup1->pictureChanged();
    Makeup1->saveUndo();
    setActiveTab(TabSheetMakeup);
    setEraser();
    Carved = true;
}
