#include "TMakeup.h"

#include "ImageIO.h"
#include "PixelOps.h"
#include "RandomSource.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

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

bool TMakeup::LoadFace(const QString& fileName, QString* error)
{
    if (error)
        error->clear();
    if (!QFileInfo(fileName).isFile())
        return false;
    const QString ext = lowerExtension(fileName);
    if (ext != QLatin1String(".eff") && ext != QLatin1String(".mff"))
        return false;

    TRegionRecord record{};
    QByteArray stream;
    if (!ReadFaceFile(fileName, record, stream, error))
        return false;
    const ImageIO::DecodeResult decoded = ImageIO::decode(stream);
    if (!decoded.ok()) {
        // A payload that is no picture leaves the previous face, its regions and its file
        // name in place; the caller reports the failure.
        if (error)
            *error = decoded.error;
        return false;
    }

    RegionsSaved = true;
    FileName = fileName;
    Regions = record;
    Loaded = true;
    setPicture(decoded.image.convertToFormat(QImage::Format_RGB32));
    saveUndo();
    FaceCenterX = picture().width() / 2;
    FaceCenterY = static_cast<int>(std::nearbyint(picture().height() * 0.6));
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
    RegionsSaved = true;
    return true;
}

void TMakeup::SetZoomFactor(int factor)
{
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
        const QPoint p = toPicture(QPoint(copy.Points[i].X, copy.Points[i].Y));
        copy.Points[i] = {p.x(), p.y()};
    }
    if (Region >= 1 && Region <= 4)
        Regions.Regions[Region - 1] = copy;
    OutlineState = osIdle;
    setScreenCursor(Qt::ArrowCursor);
    FrameRegion(copy, clYellow);
    ClearOutline();
    Regions.CommitMark = 0;
    RegionsSaved = false;
}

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
    if (m_unframed.isNull())
        m_unframed = picture();
    for (int r = 0; r < 3; ++r)
        FrameRegion(Regions.Regions[r], clYellow);
}

void TMakeup::HideRegionFrames()
{
    if (m_unframed.isNull())
        return;
    picture() = m_unframed;
    m_unframed = QImage();
    pictureChanged();
}

void TMakeup::CancelOutline()
{
    restoreUndo();
    Outline.Count = 0;
    Outline.Defined = 0;
}

void TMakeup::ClearOutline()
{
    Outline.Defined = 0;
    Outline.Count = 0;
    Outline.Points[0] = {0, 0};
}

void TMakeup::MirrorOutline()
{
    const int n = Outline.usableCount();
    // Nothing drawn yet: there is no axis to mirror about. More than 51 points would need
    // more than the 100 points a polygon holds: refuse rather than store half a shape.
    if (n == 0 || 2 * n - 2 > TRegionPolygon::kMaxPoints)
        return;
    const int x1 = Outline.Points[0].X;
    Outline.Points[n - 1].X = x1;
    for (int i = 2; i <= n - 1; ++i) {
        const TRegionPoint p = Outline.Points[i - 1];
        Outline.Points[2 * n - i - 1] = {2 * x1 - p.X, p.Y};
    }
    Outline.Count = 2 * n - 2;
    CommitOutline();
}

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

void TMakeup::DrawRubberBand(QPoint from, QPoint to)
{
    drawInvertedLine(from, to);
}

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

void TMakeup::PaintTo(int x, int y, bool pencil)
{
    if (picture().isNull())
        return;
    if (pencil) {
        QPainter painter(&picture());
        painter.setRenderHint(QPainter::Antialiasing, false);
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
        const int b = random.next(range);
        const int g = random.next(range);
        const int r = random.next(range);
        return MakeColorValue(r, g, b);
    };
    ApplyMakeup(mkEyes, draw(150));
    saveUndo();
    ApplyMakeup(mkLipstick, draw(100));
    saveUndo();
    if (random.next(10) < 5) {
        const int e = random.next(100);
        ApplyMakeup(mkLipLine, MakeColorValue(e, 0, e));
    }
    saveUndo();
}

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

void TMakeup::addOutlinePoint(int x, int y)
{
    if (Outline.Count < 0)
        Outline.Count = 0;
    if (Outline.Count >= TRegionPolygon::kMaxPoints)
        return; // the 101st point is ignored
    Outline.Points[Outline.Count] = {x, y};
    Outline.Count += 1;
    RubberFrom = RubberTo = QPoint(x, y);
}

void TMakeup::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    modifiers &= ~Qt::KeypadModifier;
    const bool left = button == Qt::LeftButton;
    if (Tool == mtOutline) {
        if (left && modifiers == Qt::AltModifier) {
            MirrorOutline();
            if (Outline.Count == 0)
                OutlineState = osIdle;
            return;
        }
        if (left && modifiers == Qt::ControlModifier) {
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
        const int x1 = Outline.Points[0].X;
        const int y1 = Outline.Points[0].Y;
        if (x >= x1 - 4 && x <= x1 + 3 && y >= y1 - 4 && y <= y1 + 3) {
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
    if (Tool == mtOutline) {
        if (OutlineState != osCapturing)
            return;
        const int x1 = Outline.Points[0].X;
        const int y1 = Outline.Points[0].Y;
        const bool onFirst = x >= x1 - 3 && x <= x1 + 2 && y >= y1 - 3 && y <= y1 + 2;
        setScreenCursor(onFirst ? Qt::PointingHandCursor : Qt::ArrowCursor);
        DrawRubberBand(RubberFrom, RubberTo);
        RubberTo = QPoint(x, y);
        DrawRubberBand(RubberFrom, RubberTo);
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
    if (Tool == mtOutline && OutlineState == osIdle)
        restoreUndo();
    if (Tool == mtAirbrush || Tool == mtPencil)
        Pressed = false;
}

void TMakeup::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TMakeup::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
}

void TMakeup::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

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
