#include "TMakeup.h"

#include "MakeupKit.h"

#include "ImageIO.h"
#include "PixelOps.h"
#include "RandomSource.h"
#include "Rounding.h"
#include "ViewMath.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The folder part is dropped first, so a dot in a folder name does not count. The result keeps its
// dot: "a.b/Face.EFF" gives ".eff", and "a.b/Face" gives an empty string.
QString lowerExtension(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

TMakeup::TMakeup(QWidget* parent) : PictureView(parent)
{
    SetMakeupColor(clRed);
    Regions.Unused0 = 0;
    // The rubber band and the hand over the first point follow the mouse between clicks.
    viewport()->setMouseTracking(true);
}

QPolygon TMakeup::polygonOf(const TRegionPolygon& polygon)
{
    QPolygon result;
    const int count = polygon.usableCount();
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result << QPoint(polygon.Points[i].X, polygon.Points[i].Y);
    return result;
}

// Fills a local result and touches no member of the view, so the face on show stays until LoadFace
// takes the new one. Ok is set last, after both the record and the picture have been read. A
// missing file or another extension returns without an error text from here.
TFaceContents TMakeup::ReadFace(const QString& fileName)
{
    TFaceContents face;
    face.FileName = fileName;
    if (!QFileInfo(fileName).isFile())
        return face;
    const QString ext = lowerExtension(fileName);
    if (ext != QLatin1String(".eff") && ext != QLatin1String(".mff"))
        return face;

    QByteArray stream;
    if (!ReadFaceFile(fileName, face.Record, stream, &face.Error))
        return face;
    const ImageIO::DecodeResult decoded = ImageIO::decode(stream);
    if (!decoded.ok()) {
        face.Error = decoded.error;
        return face;
    }
    // ChangeComplexion and the kit steps return without doing anything on other formats, so the
    // picture is converted once here.
    face.Picture = decoded.image.convertToFormat(QImage::Format_RGB32);
    face.Ok = true;
    return face;
}

// Keeps a face read in advance for the next LoadFace. There is one slot, so a second offer
// replaces the first.
void TMakeup::OfferFace(TFaceContents face)
{
    m_offered = std::move(face);
}

bool TMakeup::LoadFace(const QString& fileName, QString* error)
{
    TFaceContents face;
    if (m_offered && m_offered->FileName == fileName)
        face = std::move(*m_offered);
    else
        face = ReadFace(fileName);
    m_offered.reset();
    if (error)
        *error = face.Error;
    // A payload that is no picture leaves the previous face, its regions and its file name in
    // place; the caller reports the failure.
    if (!face.Ok)
        return false;

    RegionsSaved = true;
    FileName = fileName;
    Regions = face.Record;
    Loaded = true;
    m_unframed = QImage();
    clearShownPicture();
    setPicture(face.Picture);
    m_loaded = picture();
    saveUndo();
    FaceCenterX = picture().width() / 2;
    FaceCenterY = roundHalfEvenToInt(picture().height() * 0.6);
    const int frame = 2 * frameWidth();
    resize(picture().width() + frame, picture().height() + frame);
    return true;
}

bool TMakeup::SaveRegions(QString* error)
{
    if (RegionsSaved)
        return true;
    if (!WriteRegionRecord(FileName, Regions, error))
        return false;
    // Set only after a successful write, so a failed save can be tried again.
    RegionsSaved = true;
    return true;
}

void TMakeup::SetZoomFactor(int factor)
{
    // Zero and negative factors become 1. RegionAt multiplies by this factor, while setZoom takes
    // percent: factor 3 gives 300.
    ZoomFactor = factor <= 0 ? 1 : factor;
    setZoom(ZoomFactor * 100);
}

void TMakeup::SetTool(uint8_t tool)
{
    Tool = tool;
    if (tool == mtOutline)
        OutlineState = osIdle;
    if (tool == mtAirbrush || tool == mtPencil)
        Pressed = false;
}

// Adds the scroll offset and compares in zoomed pixels. With the centre at (200, 300) and factor
// 2, rows from 600 down are region 3 across the whole width, because the row is tested first;
// above them, columns up to 400 are region 1 and the rest region 2. Region 4 is never returned.
int TMakeup::RegionAt(int x, int y) const
{
    const int px = x + offsetX();
    const int py = y + offsetY();
    if (py >= FaceCenterY * ZoomFactor)
        return 3;
    if (px <= FaceCenterX * ZoomFactor)
        return 1;
    return 2;
}

void TMakeup::CommitOutline()
{
    Outline.Defined = 1;
    TRegionPolygon copy = Outline;
    const int count = copy.usableCount();
    for (int i = 0; i < count; ++i) {
        // The points already include the scroll offset, hence the zero offset here. They are
        // converted with the zoom at which the outline was begun, not the present one.
        const QPoint p = ViewMath::viewToPicture(QPoint(copy.Points[i].X, copy.Points[i].Y),
                                                 QPoint(0, 0), m_outlineZoom);
        copy.Points[i] = {p.x(), p.y()};
    }
    // Regions are numbered from 1, the array from 0.
    if (Region >= 1 && Region <= 4)
        Regions.Regions[Region - 1] = copy;
    OutlineState = osIdle;
    setScreenCursor(Qt::ArrowCursor);
    // This frame is painted into the picture itself. When a click closed the outline, the release
    // that follows finds osIdle and restoreUndo takes the frame away again.
    FrameRegion(copy, clYellow);
    ClearOutline();
    Regions.CommitMark = 0;
    RegionsSaved = false;
}

// Takes points already in picture pixels, so no zoom is applied. Fewer than three points or a
// region outside 1..4 changes nothing; of 120 points the first 100 are kept.
void TMakeup::CommitRegion(uint8_t region, const QPolygon& polygon)
{
    if (region < 1 || region > 4 || polygon.size() < 3)
        return;
    TRegionPolygon stored{};
    stored.Defined = 1;
    stored.Count =
        static_cast<int32_t>(std::min<qsizetype>(polygon.size(), TRegionPolygon::kMaxPoints));
    for (int i = 0; i < stored.Count; ++i)
        stored.Points[i] = {polygon[i].x(), polygon[i].y()};
    Regions.Regions[region - 1] = stored;
    Regions.CommitMark = 0;
    RegionsSaved = false;
}

void TMakeup::ShowRegionFrames()
{
    // A second call in a row finds the key unchanged and keeps the first copy; otherwise the
    // framed picture would be taken for the frameless one. After an edit the key differs, and the
    // edited picture becomes the new copy.
    if (m_unframed.isNull() || picture().cacheKey() != m_framedKey)
        m_unframed = picture();
    for (int r = 0; r < 3; ++r)
        FrameRegion(Regions.Regions[r], clYellow);
    // Must be read after drawing, since writing to a QImage changes its key.
    m_framedKey = picture().cacheKey();
}

void TMakeup::HideRegionFrames()
{
    if (m_unframed.isNull())
        return;
    // A picture that changed since it was framed is no longer ours to replace.
    if (picture().cacheKey() == m_framedKey) {
        picture() = m_unframed;
        pictureChanged();
    }
    m_unframed = QImage();
}

// Also takes back whatever was painted since the last saveUndo, such as a region frame.
// OutlineState is left to the caller, which sets it afterwards.
void TMakeup::CancelOutline()
{
    restoreUndo();
    Outline.Count = 0;
    Outline.Defined = 0;
    updateOutlineOnScreen();
}

void TMakeup::AbandonOutline()
{
    // Without an outline in progress the picture is left alone, so unsaved changes are not undone
    // for nothing.
    if (OutlineState == osCapturing || Outline.Count != 0)
        CancelOutline();
    OutlineState = osIdle;
    setScreenCursor(Qt::ArrowCursor);
}

void TMakeup::EndPress()
{
    if (!m_buttonHeld)
        return;
    // Cleared before the call, so a second EndPress does nothing. The position passed on does not
    // matter, as MouseUp ignores it.
    m_buttonHeld = false;
    MouseUp(Qt::LeftButton, Qt::NoModifier, 0, 0);
}

void TMakeup::ClearOutline()
{
    Outline.Defined = 0;
    Outline.Count = 0;
    Outline.Points[0] = {0, 0};
}

// Completes a half outline by reflecting it across the vertical line through its first point. The
// first and last points lie on that line and are not doubled, so n points become 2n - 2: 4 become
// 6, and 51 become 100. On refusal the outline stays as it was.
bool TMakeup::MirrorOutline()
{
    const int n = Outline.usableCount();
    // Fewer than three points mirror into no area at all, and would replace a region with
    // nothing. More than 51 points would need more than the 100 points a polygon holds: refuse
    // rather than store half a shape.
    if (n < 3) {
        if (n > 0)
            emit mirrorRefused(tr("Draw at least three points of the half outline, starting on "
                                  "the middle line, before mirroring it."));
        return false;
    }
    if (2 * n - 2 > TRegionPolygon::kMaxPoints) {
        emit mirrorRefused(tr("This half outline has %1 points; a mirrored outline can be made "
                              "from at most 51. Close it with a click on its first point, or "
                              "draw the half again with fewer points.")
                               .arg(n));
        return false;
    }
    const int x1 = Outline.Points[0].X;
    // The last point is pulled onto the middle line, so that the two halves meet there.
    Outline.Points[n - 1].X = x1;
    for (int i = 2; i <= n - 1; ++i) {
        // The copies run backwards so the outline returns to its start. With n = 4 and the line at
        // 50, point 1 at (70, 20) goes to index 5 as (30, 20), and point 2 goes to index 4. Reads
        // stay below index n - 1 and writes start at n, so no source is overwritten.
        const TRegionPoint p = Outline.Points[i - 1];
        Outline.Points[2 * n - i - 1] = {2 * x1 - p.X, p.Y};
    }
    Outline.Count = 2 * n - 2;
    CommitOutline();
    return true;
}

// Leaves the argument untouched when no valid region is chosen, so the caller must pass an
// initialised polygon.
void TMakeup::GetRegion(TRegionPolygon& polygon) const
{
    if (Region >= 1 && Region <= 4)
        polygon = Regions.Regions[Region - 1];
}

void TMakeup::FrameRegion(const TRegionPolygon& polygon, TColor colour)
{
    if (polygon.Defined == 0)
        return;
    PixelOps::framePolygon(picture(), polygonOf(polygon), ToQRgb(colour));
    pictureChanged();
}

// Normalized because the band may run in any direction, and grown by a pixel so that its end
// points are covered.
void TMakeup::DrawRubberBand(QPoint from, QPoint to)
{
    // The band is painted with the outline in progress (paintEvent); here its place on the
    // window is brought up to date.
    const QRect bounds = QRect(from, to).normalized().adjusted(-1, -1, 1, 1);
    viewport()->update(bounds);
}

// Starts from the undo copy, so trying a second lipstick colour replaces the first. To build on a
// result, call saveUndo before the next call.
void TMakeup::ApplyMakeup(TMakeupKind kind, TColor colour)
{
    restoreUndo();
    switch (kind) {
    case mkEyes:
        TintRegion(Regions.Regions[0], colour);
        TintRegion(Regions.Regions[1], colour);
        break;
    case mkLipstick:
        TintRegion(Regions.Regions[2], colour);
        break;
    case mkLipLine:
        FrameRegion(Regions.Regions[2], colour);
        Regions.LipLineColor = colour;
        break;
    }
}

void TMakeup::TintRegion(const TRegionPolygon& polygon, TColor colour)
{
    if (polygon.Defined == 0)
        return;
    if (picture().format() != QImage::Format_RGB32)
        picture() = picture().convertToFormat(QImage::Format_RGB32);
    PixelOps::tintPolygon(picture(), polygonOf(polygon), ToQRgb(colour));
    pictureChanged();
}

void TMakeup::SetMakeupColor(TColor colour)
{
    AirBrush.Color = colour;
    PenColor = colour;
}

// A value outside 1..200 is ignored and the former size stays; SetBrushIntensity treats 1..100 the
// same way.
void TMakeup::SetBrushSize(int size)
{
    if (size >= 1 && size <= 200)
        AirBrush.Size = size;
}

void TMakeup::SetBrushIntensity(int intensity)
{
    if (intensity >= 1 && intensity <= 100)
        AirBrush.Intensity = intensity;
}

// Takes picture coordinates. The pencil joins the previous position to the new one, so fast moves
// leave no gaps, while the airbrush sets a single dab per call. The caller must report the change
// with pictureChanged.
void TMakeup::PaintTo(int x, int y, bool pencil)
{
    if (picture().isNull())
        return;
    if (pencil) {
        QPainter painter(&picture());
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is a cosmetic pen, one pixel wide.
        painter.setPen(QPen(ToQColor(PenColor), 0, Qt::SolidLine));
        painter.drawLine(m_penPosition, QPoint(x, y));
        painter.end();
        m_penPosition = QPoint(x, y);
    } else {
        PixelOps::airbrushDab(picture(), x, y, AirBrush.Size, ToQRgb(AirBrush.Color),
                              AirBrush.Intensity);
    }
}

void TMakeup::ApplyRandomMakeup(RandomSource& random)
{
    random.randomize();
    auto draw = [&random](int range) {
        // Separate statements fix the order of the draws; as arguments of one call their order
        // would be unspecified and the same random sequence could give other colours.
        const int b = random.next(range);
        const int g = random.next(range);
        const int r = random.next(range);
        return MakeColorValue(r, g, b);
    };
    ApplyMakeup(mkEyes, draw(150));
    // ApplyMakeup begins with restoreUndo, so without this save the lipstick would wipe out the
    // eyes.
    saveUndo();
    ApplyMakeup(mkLipstick, draw(100));
    saveUndo();
    if (random.next(10) < 5) {
        const int e = random.next(100);
        ApplyMakeup(mkLipLine, MakeColorValue(e, 0, e));
    }
    saveUndo();
}

void TMakeup::BeginKitStep()
{
    saveUndo();
    m_kitBase = picture().copy();
    m_kitLoadedKey = m_loaded.cacheKey();
    m_kitStep = QImage();
    m_kitCarried = QImage();
    m_kitKey = picture().cacheKey();
}

namespace {

// Whether Face still carries the step that turned Base into Step: more of the pixels the step
// changed show it than show the face without it.
bool carriesStep(const QImage& face, const QImage& base, const QImage& step)
{
    qint64 with = 0;
    qint64 without = 0;
    for (int y = 0; y < step.height(); ++y) {
        const auto* f = reinterpret_cast<const QRgb*>(face.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(base.constScanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(step.constScanLine(y));
        for (int x = 0; x < step.width(); ++x) {
            if (s[x] == b[x])
                continue;
            with += f[x] == s[x];
            without += f[x] == b[x];
        }
    }
    return with > 0 && with >= without;
}

// Face += Now - Before, channel by channel: a step's change laid over what came after it.
void carryStep(QImage& face, const QImage& before, const QImage& now)
{
    for (int y = 0; y < face.height(); ++y) {
        auto* f = reinterpret_cast<QRgb*>(face.scanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const auto* n = reinterpret_cast<const QRgb*>(now.constScanLine(y));
        for (int x = 0; x < face.width(); ++x) {
            if (b[x] == n[x])
                continue;
            const auto channel = [](int face, int before, int now) {
                return std::clamp(face + now - before, 0, 255);
            };
            f[x] = qRgb(channel(qRed(f[x]), qRed(b[x]), qRed(n[x])),
                        channel(qGreen(f[x]), qGreen(b[x]), qGreen(n[x])),
                        channel(qBlue(f[x]), qBlue(b[x]), qBlue(n[x])));
        }
    }
}

} // namespace

void TMakeup::ApplyKitStep(const MakeupKit& kit, const KitStepSettings& settings)
{
    if (picture().format() != QImage::Format_RGB32 || picture().size() != kit.pictureSize())
        return;
    const bool untouched = !m_kitBase.isNull() && picture().cacheKey() == m_kitKey &&
                           undoCopy().size() == picture().size();
    if (!untouched) {
        // Something else changed the face since the step was painted. While the face still
        // carries the step, the step is what the kit's controls describe, and they go on
        // adjusting it over the later changes; the face as it is becomes the undo copy, so
        // that one undo takes this change of the step off. A step no longer on the face (taken
        // off, another face) starts again from the face as it is.
        // The face may carry the step as last painted, or, after an undo of a change of it, as
        // it was carried before that change.
        QImage carried;
        if (m_kitBase.size() == picture().size() && m_kitLoadedKey == m_loaded.cacheKey())
            for (const QImage& step : {m_kitStep, m_kitCarried})
                if (!step.isNull() && carriesStep(picture(), m_kitBase, step)) {
                    carried = step;
                    break;
                }
        saveUndo();
        if (!carried.isNull()) {
            m_kitCarried = carried;
        } else {
            m_kitBase = picture().copy();
            m_kitLoadedKey = m_loaded.cacheKey();
            m_kitCarried = QImage();
        }
    } else {
        restoreUndo();
    }
    QImage step = m_kitBase.copy();
    kit.apply(step, settings);
    if (m_kitCarried.isNull())
        picture() = step.copy();
    else
        carryStep(picture(), m_kitCarried, step);
    m_kitStep = step;
    pictureChanged();
    m_kitKey = picture().cacheKey();
}

void TMakeup::ApplyKitLook(const MakeupKit& kit, const KitLook& look)
{
    if (picture().format() != QImage::Format_RGB32 || picture().size() != kit.pictureSize())
        return;
    saveUndo();
    kit.apply(picture(), look);
    pictureChanged();
    // No picture that passes the format check has key 0, so the next ApplyKitStep saves the
    // finished look as its base instead of undoing it.
    m_kitKey = 0;
}

void TMakeup::SetComparing(bool on)
{
    // A stroke under way ends where it is: it would go on painting a face nobody sees.
    if (on)
        EndPress();
    if (on && !m_loaded.isNull())
        setShownPicture(m_loaded);
    else
        clearShownPicture();
}

// Works from the undo copy, so slider positions do not add up. The two sides are scaled
// differently: -20 adds lightness 0.2, while 5 gives a contrast factor of 1.5.
void TMakeup::ChangeComplexion(int p)
{
    restoreUndo();
    if (picture().isNull() || picture().format() != QImage::Format_RGB32)
        return;
    beginProcessing();
    if (p < 0)
        PixelOps::addLightness(picture(), -p / 100.0);
    else
        PixelOps::contrast(picture(), 1.0 + p / 10.0);
    pictureChanged();
}

// Adding the scroll offset ties a point to the zoomed picture, so it stays in place when the view
// is scrolled.
QPoint TMakeup::viewToOutline(QPoint view) const
{
    return view + QPoint(offsetX(), offsetY());
}

// The reverse of viewToOutline, with a change of zoom: 300 taken at 200 percent becomes 150 at 100
// percent, less the scroll offset. The product is made in 64 bits so that it cannot overflow an
// int.
QPoint TMakeup::outlineToView(QPoint point) const
{
    // Points taken at another zoom are shown where the same picture point lies now.
    if (m_outlineZoom != zoom())
        point = QPoint(static_cast<int>(qint64(point.x()) * zoom() / m_outlineZoom),
                       static_cast<int>(qint64(point.y()) * zoom() / m_outlineZoom));
    return point - QPoint(offsetX(), offsetY());
}

QList<QLine> TMakeup::outlineLinesOnScreen() const
{
    QList<QLine> lines;
    if (Tool != mtOutline || OutlineState != osCapturing)
        return lines;
    const int count = Outline.usableCount();
    // The outline is left open: n points give n - 1 segments, and the band below runs on to the
    // mouse.
    for (int i = 0; i + 1 < count; ++i)
        lines.append(QLine(outlineToView({Outline.Points[i].X, Outline.Points[i].Y}),
                           outlineToView({Outline.Points[i + 1].X, Outline.Points[i + 1].Y})));
    if (RubberFrom != RubberTo)
        lines.append(QLine(outlineToView(RubberFrom), outlineToView(RubberTo)));
    return lines;
}

void TMakeup::updateOutlineOnScreen()
{
    viewport()->update();
}

void TMakeup::paintEvent(QPaintEvent* event)
{
    PictureView::paintEvent(event);
    const QList<QLine> lines = outlineLinesOnScreen();
    if (lines.isEmpty())
        return;
    // Inverted, so the line shows on any colour; a pixel shared by two segments is inverted
    // once, not twice.
    QList<QPoint> pixels;
    for (const QLine& line : lines)
        pixels += ViewMath::linePixels(line.p1(), line.p2());
    std::sort(pixels.begin(), pixels.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPoints(pixels.constData(), static_cast<int>(pixels.size()));
}

void TMakeup::addOutlinePoint(int x, int y)
{
    if (Outline.Count < 0)
        Outline.Count = 0;
    if (Outline.Count >= TRegionPolygon::kMaxPoints)
        return; // the 101st point is ignored
    if (Outline.Count == 0)
        m_outlineZoom = zoom();
    const QPoint p = viewToOutline(QPoint(x, y));
    Outline.Points[Outline.Count] = {p.x(), p.y()};
    Outline.Count += 1;
    // The band starts at the new point with no length and is not drawn until the mouse moves.
    RubberFrom = RubberTo = p;
    updateOutlineOnScreen();
}

void TMakeup::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    modifiers &= ~Qt::KeypadModifier;
    const bool left = button == Qt::LeftButton;
    // The face on view while comparing is the face as loaded: nothing is drawn on it.
    if (Comparing())
        return;
    if (Tool == mtOutline) {
        // Alt + click mirrors; many desktops take Alt + click for moving windows, so Shift +
        // click does the same.
        if (left && (modifiers == Qt::AltModifier || modifiers == Qt::ShiftModifier)) {
            if (MirrorOutline() || Outline.Count == 0)
                OutlineState = osIdle;
            return;
        }
        if (left && modifiers == Qt::ControlModifier) {
            // An outline in progress is abandoned.
            if (OutlineState == osCapturing)
                AbandonOutline();
            saveUndo();
            Region = static_cast<uint8_t>(RegionAt(x, y));
            TRegionPolygon copy{};
            GetRegion(copy);
            FrameRegion(copy, clLime);
            OutlineState = osIdle;
            return;
        }
        if (button == Qt::RightButton) {
            Region = static_cast<uint8_t>(RegionAt(x, y));
            CancelOutline();
            OutlineState = osIdle;
            setScreenCursor(Qt::ArrowCursor);
            return;
        }
        if (!left)
            return;
        if (OutlineState == osIdle) {
            CancelOutline();
            pictureChanged();
            OutlineState = osCapturing;
            Region = static_cast<uint8_t>(RegionAt(x, y));
            addOutlinePoint(x, y);
            return;
        }
        const QPoint first = outlineToView({Outline.Points[0].X, Outline.Points[0].Y});
        const int x1 = first.x();
        const int y1 = first.y();
        if (x >= x1 - 4 && x <= x1 + 3 && y >= y1 - 4 && y <= y1 + 3) {
            // Fewer than three points enclose nothing: such a click neither closes the outline
            // nor adds a point on top of the first.
            if (Outline.usableCount() < 3)
                return;
            OutlineState = osIdle;
            setScreenCursor(Qt::ArrowCursor);
            CommitOutline();
            return;
        }
        addOutlinePoint(x, y);
        return;
    }

    if ((Tool == mtAirbrush || Tool == mtPencil) && left && modifiers != Qt::AltModifier &&
        modifiers != Qt::ControlModifier) {
        Pressed = true;
        saveUndo();
        m_penPosition = toPicture(QPoint(x, y));
    }
}

void TMakeup::MouseMove(Qt::KeyboardModifiers modifiers, int x, int y)
{
    Q_UNUSED(modifiers);
    if (Comparing())
        return;
    if (Tool == mtOutline) {
        if (OutlineState != osCapturing)
            return;
        const QPoint first = outlineToView({Outline.Points[0].X, Outline.Points[0].Y});
        const int x1 = first.x();
        const int y1 = first.y();
        const bool onFirst = x >= x1 - 3 && x <= x1 + 2 && y >= y1 - 3 && y <= y1 + 2;
        setScreenCursor(onFirst ? Qt::PointingHandCursor : Qt::ArrowCursor);
        DrawRubberBand(outlineToView(RubberFrom), outlineToView(RubberTo));
        RubberTo = viewToOutline(QPoint(x, y));
        DrawRubberBand(outlineToView(RubberFrom), outlineToView(RubberTo));
        return;
    }
    if ((Tool == mtAirbrush || Tool == mtPencil) && Pressed) {
        const QPoint p = toPicture(QPoint(x, y));
        PaintTo(p.x(), p.y(), Tool == mtPencil);
        pictureChanged();
    }
}

void TMakeup::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(modifiers);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // Removes a frame shown by a commit or a Ctrl click. During capture the state is not osIdle,
    // so releases between points leave the picture alone.
    if (Tool == mtOutline && OutlineState == osIdle)
        restoreUndo();
    if (Tool == mtAirbrush || Tool == mtPencil)
        Pressed = false;
}

void TMakeup::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_buttonHeld = true;
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TMakeup::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick pair arrives as a double click only; it is a press like any
    // other (an outline point, a stroke).
    mousePressEvent(event);
}

void TMakeup::mouseMoveEvent(QMouseEvent* event)
{
    // A stroke whose release went elsewhere (a dialog, another window) ends here: the mouse
    // moves with no button held, and must not paint.
    if (m_buttonHeld && !(event->buttons() & Qt::LeftButton))
        EndPress();
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
}

void TMakeup::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_buttonHeld = false;
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TMakeup::hideEvent(QHideEvent* event)
{
    // A view hidden during a stroke may never get the release, so the press is ended here.
    EndPress();
    PictureView::hideEvent(event);
}

// Qt keeps override cursors on a stack. The former one is taken off before another goes on, so
// this view holds at most one, and repeated calls with the same shape, as on mouse moves, add
// nothing.
void TMakeup::setScreenCursor(Qt::CursorShape shape)
{
    if (shape == m_screenCursor)
        return;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (m_screenCursor != Qt::ArrowCursor)
            QGuiApplication::restoreOverrideCursor();
        if (shape != Qt::ArrowCursor)
            QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    m_screenCursor = shape;
}
