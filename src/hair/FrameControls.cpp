/*
 * Provides the buttons around the face view: their steps by tag, their drawn glyphs and hints, and
 * the press-and-hold behaviour that tells a listener when a hold begins and ends. The panel
 * creates the buttons from a table, and the tag stored with each one selects its glyph again when
 * the palette changes. A hold starts with a left press, which sets m_held and puts an event filter
 * on the application. Whichever ending comes first, a release, a popup, hiding or a blocked
 * window, clears the flag, removes the filter and emits mouseUp once.
 */
#include "FrameControls.h"

#include "Icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// For tags 1 to 4 the step is a shift on the screen, with y growing downward; for 5 to 10 it is a
// growth along each axis, negative to shrink. Tags 4 and 5 therefore both give (0, 1) with
// different meanings, and a caller needs IsMoveTag or IsStretchTag to tell them apart.
QPoint FrameStepForTag(int tag)
{
    switch (tag) {
    case 1:
        return {-1, 0};
    case 2:
        return {0, -1};
    case 3:
        return {1, 0};
    case 4:
        return {0, 1};
    case 5:
        return {0, 1};
    case 6:
        return {0, -1};
    case 7:
        return {1, 0};
    case 8:
        return {-1, 0};
    case 9:
        return {1, 1};
    case 10:
        return {-1, -1};
    default:
        return {0, 0};
    }
}

// The move and stretch ranges do not overlap, and the reset tag 0 and the fit glyph 100 lie in
// neither.
bool IsMoveTag(int tag)
{
    return tag >= 1 && tag <= 4;
}
bool IsStretchTag(int tag)
{
    return tag >= 5 && tag <= 10;
}

namespace {

// A filled triangle pointing along Direction, centred on Centre.
void drawArrowHead(QPainter& p, QPointF centre, QPointF direction, qreal size)
{
    // Scaling to unit length makes the head the same size on a diagonal as on an axis. The
    // direction must not be (0, 0), as it is divided by its own length.
    const QPointF d = direction / std::hypot(direction.x(), direction.y());
    const QPointF n(-d.y(), d.x());
    QPainterPath path;
    path.moveTo(centre + d * size);
    // With size 6 the tip lies 6 pixels ahead of the centre, and the base 3.6 behind it, reaching
    // 6 to either side.
    path.lineTo(centre - d * size * 0.6 + n * size);
    path.lineTo(centre - d * size * 0.6 - n * size);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

// Two arrows on one axis, pointing outward (grow) or inward (shrink).
void drawDoubleArrow(QPainter& p, QPointF centre, QPointF axis, qreal reach, bool outward)
{
    const QPointF d = axis / std::hypot(axis.x(), axis.y());
    p.drawLine(centre - d * reach, centre + d * reach);
    const qreal head = 4.0;
    if (outward) {
        // The head's centre sits 1.6 pixels inside the end of the line and its tip 4 further on,
        // so the tip passes the line's end by 2.4 and hides the blunt end.
        drawArrowHead(p, centre + d * (reach - head * 0.4), d, head);
        drawArrowHead(p, centre - d * (reach - head * 0.4), -d, head);
    } else {
        // Inward heads sit 4.8 pixels from the centre with tips 4 long, which leaves a gap of 1.6
        // pixels between the two tips.
        drawArrowHead(p, centre + d * (head * 1.2), -d, head);
        drawArrowHead(p, centre - d * (head * 1.2), d, head);
    }
}

// The glyph and hint of the button that fits the hairstyle to the face's own head.
constexpr int kFitToFaceGlyph = 100;

// The glyphs are lines in the button text's colour, so that they stay clear on a dark palette.
QIcon glyphFor(int tag, QSize size, const QPalette& palette)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Icons::lineInk(palette, QColor(40, 40, 40)), 1.5));
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    // The shorter side decides, so a long narrow button keeps its glyph inside. A 26 by 36 button
    // has a 22 by 32 icon, giving 11 - 3 = 8; the double arrows add 2 and use 10.
    const qreal reach = std::min(size.width(), size.height()) / 2.0 - 3.0;
    switch (tag) {
    case 1:
    case 2:
    case 3:
    case 4: {
        // The move arrow takes its direction from the same step that the tag stands for, so
        // picture and movement cannot drift apart.
        const QPoint step = FrameStepForTag(tag);
        drawArrowHead(p, c, QPointF(step), 6.0);
        break;
    }
    case 5:
    case 6:
        drawDoubleArrow(p, c, QPointF(0, 1), reach + 2, tag == 5);
        break;
    case 7:
    case 8:
        drawDoubleArrow(p, c, QPointF(1, 0), reach + 2, tag == 7);
        break;
    case 9:
    case 10:
        drawDoubleArrow(p, c, QPointF(1, 1), reach + 2, tag == 9);
        break;
    case kFitToFaceGlyph: {
        // Fit to this face: a face between two arrows that close on it.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, reach * 0.45, reach * 0.6);
        p.drawLine(QPointF(1.5, c.y()), QPointF(c.x() - reach * 0.55, c.y()));
        p.drawLine(QPointF(size.width() - 1.5, c.y()), QPointF(c.x() + reach * 0.55, c.y()));
        drawArrowHead(p, QPointF(c.x() - reach * 0.62, c.y()), QPointF(1, 0), 3.0);
        drawArrowHead(p, QPointF(c.x() + reach * 0.62, c.y()), QPointF(-1, 0), 3.0);
        break;
    }
    default: {
        // Reset: a frame filling the button.
        const QRectF r(c.x() - reach * 0.7, c.y() - reach, reach * 1.4, reach * 2);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    }
    }
    return QIcon(pixmap);
}

QString hintFor(int tag)
{
    switch (tag) {
    case 1:
        return QObject::tr("Move the hairstyle left");
    case 2:
        return QObject::tr("Move the hairstyle up");
    case 3:
        return QObject::tr("Move the hairstyle right");
    case 4:
        return QObject::tr("Move the hairstyle down");
    case 5:
        return QObject::tr("Make the hairstyle taller");
    case 6:
        return QObject::tr("Make the hairstyle lower");
    case 7:
        return QObject::tr("Make the hairstyle wider");
    case 8:
        return QObject::tr("Make the hairstyle narrower");
    case 9:
        return QObject::tr("Make the hairstyle larger");
    case 10:
        return QObject::tr("Make the hairstyle smaller");
    case kFitToFaceGlyph:
        return QObject::tr("Fit to this face");
    default:
        return QObject::tr("Put the hairstyle over the whole picture");
    }
}

constexpr char kGlyphProperty[] = "glyph";

// Shared by the frame buttons and the two plain tool buttons. The icon size has to be set before
// the glyph is drawn, because the pixmap is made in exactly that size.
void setUpFlatButton(QToolButton* button, int tag, const QRect& place)
{
    button->setAutoRaise(true);
    // Tab reaches them as any other button; Space then does what a click does.
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(place);
    button->setIconSize(place.size() - QSize(4, 4));
    // Kept as a property because the plain tool buttons have no Tag member; changeEvent reads it
    // to redraw any of them.
    button->setProperty(kGlyphProperty, tag);
    button->setIcon(glyphFor(tag, button->iconSize(), button->palette()));
    button->setToolTip(hintFor(tag));
    button->setAccessibleName(hintFor(tag));
}

} // namespace

FrameButton::FrameButton(int tag, QWidget* parent) : QToolButton(parent), Tag(tag) {}

void FrameButton::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first, so the button is already down when listeners of mouseDown are
    // called.
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_held = true;
        // A menu or a list that drops down while the button is held takes the release, which
        // then never reaches the button: the whole program is watched until the hold ends.
        qApp->installEventFilter(this);
        emit mouseDown(Tag);
    }
}

void FrameButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The hold ends before the click that may follow the release.
    if (event->button() == Qt::LeftButton && m_held) {
        // Cleared before mouseUp is emitted: if a listener hides the button, endHold finds no hold
        // and does not emit a second time.
        m_held = false;
        qApp->removeEventFilter(this);
        emit mouseUp(Tag);
    }
    QToolButton::mouseReleaseEvent(event);
}

// Several endings can arrive for one hold, such as a blocked window followed by a hide. The first
// one does the work and the later ones return at the guard.
void FrameButton::endHold()
{
    if (!m_held)
        return;
    m_held = false;
    qApp->removeEventFilter(this);
    setDown(false);
    emit mouseUp(Tag);
}

bool FrameButton::eventFilter(QObject* watched, QEvent* event)
{
    // Events sent to this button itself are left to its own handlers. Nothing is swallowed here:
    // the base class's answer is returned, so the watched objects still get their events.
    if (m_held && watched != this) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                endHold();
            break;
        case QEvent::Show:
            // A popup opening takes the mouse from here on.
            if (watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
                endHold();
            break;
        // Once another program is active, the release may go there instead.
        case QEvent::ApplicationDeactivate:
            endHold();
            break;
        default:
            break;
        }
    }
    return QToolButton::eventFilter(watched, event);
}

void FrameButton::hideEvent(QHideEvent* event)
{
    // A hidden button would get no release, so a listener that repeats a step while the button is
    // held would never be told to stop.
    endHold();
    QToolButton::hideEvent(event);
}

bool FrameButton::event(QEvent* event)
{
    // UngrabMouse comes when the button loses the mouse, WindowBlocked when a modal dialog opens
    // over its window.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowBlocked)
        endHold();
    return QToolButton::event(event);
}

FrameControlsPanel::FrameControlsPanel(QWidget* parent) : QWidget(parent)
{
    struct Place
    {
        // Points at the panel's own member, so the loop can store each new button there. The
        // members have no initial value, so each of the ten needs a row in the table.
        FrameButton** button;
        int tag;
        QRect rect;
    };
    const Place places[] = {
        {&b1, 1, QRect(5, 143, 26, 81)},   {&b2, 2, QRect(116, 9, 65, 27)},
        {&b3, 3, QRect(264, 143, 25, 78)}, {&b4, 4, QRect(113, 353, 73, 22)},
        {&b5, 5, QRect(4, 50, 26, 36)},    {&b6, 6, QRect(4, 90, 26, 40)},
        {&b7, 7, QRect(44, 10, 30, 26)},   {&b8, 8, QRect(75, 9, 34, 27)},
        {&b9, 9, QRect(8, 7, 30, 31)},     {&b10, 10, QRect(252, 8, 32, 33)},
    };
    for (const Place& place : places) {
        *place.button = new FrameButton(place.tag, this);
        (*place.button)->setObjectName(QStringLiteral("b%1").arg(place.tag));
        setUpFlatButton(*place.button, place.tag, place.rect);
    }
    SpeedButton9 = new QToolButton(this);
    SpeedButton9->setObjectName(QStringLiteral("SpeedButton9"));
    // Tag 0 selects the default branch of both the glyph and the hint, which is the reset button.
    setUpFlatButton(SpeedButton9, 0, QRect(5, 234, 25, 85));
    bFitToFace = new QToolButton(this);
    bFitToFace->setObjectName(QStringLiteral("bFitToFace"));
    setUpFlatButton(bFitToFace, kFitToFaceGlyph, QRect(5, 323, 25, 28));
    // Tab goes round the face as the buttons are read.
    const QList<QWidget*> order = {b9, b7, b8, b2,           b10,        // top row
                                   b5, b6, b1, SpeedButton9, bFitToFace, // left column
                                   b3,                                   // right side
                                   b4};
    // Each call links one neighbour to the next, so the chain is built from the front: twelve
    // buttons take eleven links.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void FrameControlsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    for (QToolButton* button : findChildren<QToolButton*>()) {
        const QVariant tag = button->property(kGlyphProperty);
        // A tool button without the property would convert to 0 and be given the reset glyph.
        if (tag.isValid())
            button->setIcon(glyphFor(tag.toInt(), button->iconSize(), palette()));
    }
}

// The button with tag t is at index t - 1.
QList<FrameButton*> FrameControlsPanel::frameButtons() const
{
    return {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};
}
