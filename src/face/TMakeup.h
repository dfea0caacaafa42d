#pragma once

#include "ColorValue.h"
#include "FaceFile.h"
#include "PictureView.h"

#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

class MakeupKit;
class RandomSource;
struct KitLook;
struct KitStepSettings;

// Tool codes of the make-up view.
enum TMakeupTool : uint8_t
{
    mtColourRegions = 1, // the colour box colours regions; the mouse paints nothing
    mtOutline = 2,       // outline capture
    mtAirbrush = 5,
    mtPencil = 6,
};

enum TMakeupKind : uint8_t
{
    mkEyes = 1,
    mkLipstick = 3,
    mkLipLine = 5,
};

enum TOutlineState : uint8_t
{
    osIdle = 0,
    osCapturing = 1,
};

// The airbrush of the view: brushes of the Make-up page and the face expert's erasers.
struct TAirBrush
{
    TColor Color = clRed;
    int Size = 10;     // dab size in pixels, 1..200
    int Intensity = 1; // percent, 1..100
};

// A face file as TMakeup::ReadFace reads it: its region record and its decoded picture, or why
// it cannot be shown.
struct TFaceContents
{
    QString FileName;
    TRegionRecord Record{};
    QImage Picture; // RGB32
    QString Error;
    bool Ok = false;
};

// Shows a face and holds its make-up regions: loads face files, captures region outlines
// with the mouse and writes them back, and paints make-up into the picture.
class TMakeup : public PictureView
{
    Q_OBJECT
public:
    explicit TMakeup(QWidget* parent = nullptr);

    // The working outline. While it is drawn its points are kept in zoomed picture coordinates
    // (view coordinates plus the scroll offsets), so scrolling does not move them.
    TRegionPolygon Outline{};
    // The rubber band's ends, in the same coordinates as the outline's points.
    QPoint RubberFrom;
    QPoint RubberTo;
    int FaceCenterX = 0;
    int FaceCenterY = 0;
    TOutlineState OutlineState = osIdle;
    TAirBrush AirBrush;
    TColor PenColor = clRed;
    bool Loaded = false;
    TRegionRecord Regions{};
    QString FileName;
    int ZoomFactor = 1;
    uint8_t Region = 1;
    uint8_t Tool = mtColourRegions;
    bool Pressed = false;
    bool RegionsSaved = true;

    // Reads a face file and shows it. False, with nothing changed, when the file is missing,
    // is no face file, cannot be read, or holds no picture we can decode (the reason in *error).
    bool LoadFace(const QString& fileName, QString* error = nullptr);
    // Reads and decodes a face file as LoadFace does, without showing it; safe on any thread.
    static TFaceContents ReadFace(const QString& fileName);
    // Hands over a face read ahead of time: the next LoadFace of that same file shows it
    // without reading the file again. Any other LoadFace drops it.
    void OfferFace(TFaceContents face);
    // Writes the region record back into the face file when a committed outline is pending.
    // False with the system's reason when the file cannot be written; RegionsSaved then stays
    // false so the next attempt tries again.
    bool SaveRegions(QString* error = nullptr);

    void SetZoomFactor(int factor);
    void SetTool(uint8_t tool);
    int RegionAt(int x, int y) const;

    void CommitOutline();
    // Commits a region outline given in picture coordinates (a proposed one) as CommitOutline
    // commits a drawn one: stored in Regions (at most 100 points), to be written back. Nothing
    // happens for a region outside 1..4 or fewer than three points.
    void CommitRegion(uint8_t region, const QPolygon& polygon);
    // Frames regions 1 to 3 in yellow, as a commit does, until HideRegionFrames puts the picture
    // back as it was. When anything else changed the picture in between (another face, make-up,
    // an undo), the frames are gone already and nothing is put back.
    void ShowRegionFrames();
    void HideRegionFrames();
    bool RegionFramesShown() const { return !m_unframed.isNull(); }
    void CancelOutline();
    // Drops an outline in progress: cancelled, capture idle, the default cursor back.
    void AbandonOutline();
    // Ends whatever a held mouse button started (a stroke, a frame shown while the button is
    // down), as a release would; for a press whose release will never arrive.
    void EndPress();
    void ClearOutline();
    // Completes a symmetric outline drawn as one half starting on the axis, and commits it.
    // Refused, with the outline left as it is and mirrorRefused emitted, when the half has fewer
    // than three points or its mirror would need more than 100.
    bool MirrorOutline();
    void GetRegion(TRegionPolygon& polygon) const;
    void FrameRegion(const TRegionPolygon& polygon, TColor colour);
    void DrawRubberBand(QPoint from, QPoint to);

    void ApplyMakeup(TMakeupKind kind, TColor colour);
    void TintRegion(const TRegionPolygon& polygon, TColor colour);
    void SetMakeupColor(TColor colour);
    void SetBrushSize(int size);
    void SetBrushIntensity(int intensity);
    void PaintTo(int x, int y, bool pencil);
    void ApplyRandomMakeup(RandomSource& random);
    // Lightens the face (p < 0) or raises its contrast (p >= 0), from the undo copy.
    void ChangeComplexion(int p);

    // The make-up kit. A step starts from the face as it is (the undo copy); each change of its
    // colour or intensity paints it again from there, so one undo takes the whole step off.
    // When anything else changed the face in between (a colour, a stroke, a look), the step is
    // still the one the kit shows: a change of it is carried over what came after it, as one
    // undo step of its own. Only when the step is no longer on the face (undone, another face)
    // does a change start the step again from the face as it is then.
    void BeginKitStep();
    void ApplyKitStep(const MakeupKit& kit, const KitStepSettings& settings);
    // A look: every step of it at once, one undo step.
    void ApplyKitLook(const MakeupKit& kit, const KitLook& look);

    // The face picture as its file gave it, before any make-up.
    const QImage& loadedPicture() const { return m_loaded; }
    // While on, the view shows the face as loaded; the picture with its make-up stays as it is.
    // A stroke under way ends, and the mouse draws nothing until it is off again.
    void SetComparing(bool on);
    bool Comparing() const { return showsOtherPicture(); }

    // The mouse, in view coordinates; the Qt event handlers call these.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);

    // The application-wide cursor the outline capture asks for (Qt::ArrowCursor = default).
    Qt::CursorShape screenCursor() const { return m_screenCursor; }

    // The polygon's first Count points (at most 100) as picture points.
    static QPolygon polygonOf(const TRegionPolygon& polygon);

    // The outline in progress and its rubber band as shown on the window, in view coordinates:
    // the confirmed segments, then the band from the last point to the mouse.
    QList<QLine> outlineLinesOnScreen() const;

signals:
    // A mirror was asked for that cannot be made; the text says why.
    void mirrorRefused(const QString& reason);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addOutlinePoint(int x, int y);
    void setScreenCursor(Qt::CursorShape shape);
    // A view point in the coordinates the working outline is kept in, and back.
    QPoint viewToOutline(QPoint view) const;
    QPoint outlineToView(QPoint point) const;
    void updateOutlineOnScreen();

    QPoint m_penPosition;
    Qt::CursorShape m_screenCursor = Qt::ArrowCursor;
    QImage m_loaded;     // the face as its file gave it
    qint64 m_kitKey = 0; // the picture as the last kit step left it
    // The kit step on the face: the face it began from (and that face's loaded picture), the
    // step as last painted on it, and, once other changes lie over the step, the step as the
    // face carries it.
    QImage m_kitBase;
    qint64 m_kitLoadedKey = 0;
    QImage m_kitStep;
    QImage m_kitCarried;
    std::optional<TFaceContents> m_offered; // read ahead, for the next LoadFace of its file
    QImage m_unframed;                      // the picture under the frames of ShowRegionFrames
    qint64 m_framedKey = 0;    // the framed picture, so a changed one is never replaced
    int m_outlineZoom = 100;   // zoom percent at which the working outline was started
    bool m_buttonHeld = false; // a left press reached the view and its release has not
};
