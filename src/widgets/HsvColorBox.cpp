/*
 * Holds a colour as hue, saturation and value fractions and paints them as markers over two cached
 * images. Mouse events choose a part and go through pick(), keys change the fractions directly,
 * and both end in picked(), which derives the colour, repaints and emits colorChanged. setColor()
 * runs the other way, from colour to fractions, and emits nothing. The square's image depends on
 * hue and size, so setColor() can have a worker draw it ahead; painting takes that result or draws
 * the square itself.
 */
#include "HsvColorBox.h"

#include "AccessibleViews.h"
#include "Threads.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 4;
// The strip runs from hue 0 at the top to 359 degrees at the bottom.
constexpr double kTopHue = 359.0 / 360.0;

// Both ends count, hence length - 1: with start 1 and length 101, position 51 gives 50 / 100 =
// 0.5. Positions outside are clamped, as when a drag leaves the part, and a length of 0 or 1 gives
// 0 instead of dividing by zero.
double fraction(int pos, int start, int length)
{
    return length <= 1 ? 0.0 : std::clamp(double(pos - start) / (length - 1), 0.0, 1.0);
}

// The inverse of fraction(), rounded to a whole pixel: 0.5 with start 1 and length 101 gives 1 +
// 50 = 51. A length of 0 gives start.
int along(double f, int start, int length)
{
    return start + static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * std::max(0, length - 1)));
}

// The saturation / value square of a hue: saturation left to right, value top to bottom.
QImage drawSquare(QSize size, double hue)
{
    QImage square(size, QImage::Format_RGB32);
    for (int y = 0; y < square.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(square.scanLine(y));
        // Rows and columns use the same fraction() as pick(), so the colour drawn at a pixel is
        // the one a click there picks.
        const float v = 1.0f - static_cast<float>(fraction(y, 0, square.height()));
        for (int x = 0; x < square.width(); ++x) {
            const float s = static_cast<float>(fraction(x, 0, square.width()));
            line[x] = QColor::fromHsvF(static_cast<float>(hue), s, v).rgb();
        }
    }
    return square;
}

} // namespace

HsvColorBox::HsvColorBox(QWidget* parent) : QWidget(parent)
{
    // Qt does not clear the widget before painting, so paintEvent() has to fill the whole of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab brings the keyboard here; a click leaves it where it was (the catalogue keeps its
    // Delete key while a colour is picked with the mouse).
    setFocusPolicy(Qt::TabFocus);
    // Comes before setColor(), which already reports a value change.
    AccessibleViews::install();
    setColor(QColor(Qt::red));
}

void HsvColorBox::setColor(const QColor& colour)
{
    m_color = colour.toRgb();
    m_color.setAlpha(255);
    // Qt gives -1 for a grey, which has no hue. The old hue then stays, so the strip's marker and
    // the square do not jump to red.
    const double hue = m_color.hsvHueF();
    if (hue >= 0)
        m_hue = hue;
    m_saturation = m_color.hsvSaturationF();
    m_value = m_color.valueF();
    // Once the box has its size, the square of a new hue is drawn on a worker thread until the
    // box is next painted.
    if (testAttribute(Qt::WA_Resized))
        prepareSquare();
    update();
    AccessibleViews::valueChanged(this);
}

int HsvColorBox::hue() const
{
    // A colour set from code can lie above 359 degrees: red 255, green 0, blue 1 is about 359.8,
    // which would round to 360.
    return std::min(359, static_cast<int>(std::lround(m_hue * 360)));
}

int HsvColorBox::saturation() const
{
    return static_cast<int>(std::lround(m_saturation * 255));
}

int HsvColorBox::value() const
{
    return static_cast<int>(std::lround(m_value * 255));
}

QRect HsvColorBox::hueStripRect() const
{
    // At a width of 182 the strip is 182 / 9 = 20 wide and starts at 162; the square gets 182 - 20
    // - 4 = 158. Below 72 pixels the strip stays at 8.
    const int stripWidth = std::max(8, width() / 9);
    return QRect(width() - stripWidth, 0, stripWidth, height());
}

QRect HsvColorBox::squareRect() const
{
    return QRect(0, 0, std::max(1, width() - hueStripRect().width() - kGap), height());
}

// The part where the drag began decides, not where the point lies now, so a drag from the square
// keeps moving the square's marker even over the strip. The one-pixel frame is left out of the
// measure: in a box 91 high, y = 45 gives (45 - 1) / 88 = 0.5.
void HsvColorBox::pick(QPoint point)
{
    if (m_dragging == Part::Square) {
        const QRect square = squareRect().adjusted(1, 1, -1, -1);
        m_saturation = fraction(point.x(), square.left(), square.width());
        m_value = 1.0 - fraction(point.y(), square.top(), square.height());
    } else if (m_dragging == Part::HueStrip) {
        const QRect strip = hueStripRect().adjusted(1, 1, -1, -1);
        // The bottom gives 359 degrees, not 360, which would be the same red as the top.
        m_hue = fraction(point.y(), strip.top(), strip.height()) * kTopHue;
    } else {
        return;
    }
    picked();
}

// Expects the fractions to be set already. They are not read back from the colour, so hue and
// saturation survive a pick of black. The signal goes out last, when the new colour is in place,
// and also when a key pressed at an edge changed nothing.
void HsvColorBox::picked()
{
    m_color = QColor::fromHsvF(static_cast<float>(m_hue), static_cast<float>(m_saturation),
                               static_cast<float>(m_value))
                  .toRgb();
    update();
    AccessibleViews::valueChanged(this);
    emit colorChanged(m_color.red(), m_color.green(), m_color.blue());
}

void HsvColorBox::keyPressEvent(QKeyEvent* event)
{
    // A step of the square is a twentieth of its side, of the strip five degrees of hue, and
    // Page Up / Page Down go thirty degrees; the hue goes round, the square stops at its edges.
    constexpr double kSquareStep = 1.0 / 20;
    constexpr double kHueStep = 5.0 / 360;
    constexpr double kHuePage = 30.0 / 360;
    // Arrows on the number pad carry the keypad modifier; without it they work like the others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    if (modifiers != Qt::NoModifier && !shift) {
        QWidget::keyPressEvent(event);
        return;
    }
    double hueBy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        // Shift moves only the hue, so with a sideways arrow the key is left to the base class.
        if (shift)
            return QWidget::keyPressEvent(event);
        m_saturation = std::clamp(m_saturation - kSquareStep, 0.0, 1.0);
        break;
    case Qt::Key_Right:
        if (shift)
            return QWidget::keyPressEvent(event);
        m_saturation = std::clamp(m_saturation + kSquareStep, 0.0, 1.0);
        break;
    case Qt::Key_Up:
        if (shift)
            hueBy = -kHueStep;
        else
            m_value = std::clamp(m_value + kSquareStep, 0.0, 1.0);
        break;
    case Qt::Key_Down:
        if (shift)
            hueBy = kHueStep;
        else
            m_value = std::clamp(m_value - kSquareStep, 0.0, 1.0);
        break;
    case Qt::Key_PageUp:
        hueBy = -kHuePage;
        break;
    case Qt::Key_PageDown:
        hueBy = kHuePage;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Adding 1 keeps the fmod argument positive: one step up from hue 0 gives 355 degrees, and one
    // step down from 358 gives 3.
    if (hueBy != 0) {
        // Up the strip is towards hue 0 at its top, down towards 359 degrees at its bottom.
        m_hue = std::fmod(m_hue + hueBy + 1.0, 1.0);
        // A step can land past the strip's end: 4.5 degrees less 5 wraps to 359.5, which is held
        // at 359.
        m_hue = std::min(m_hue, kTopHue);
    }
    event->accept();
    picked();
}

// Repaints because the highlight frames depend on hasFocus().
void HsvColorBox::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void HsvColorBox::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// A press picks at once, so a click without movement counts. A press in the gap between the parts
// starts no drag.
void HsvColorBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (hueStripRect().contains(pos))
        m_dragging = Part::HueStrip;
    else if (squareRect().contains(pos))
        m_dragging = Part::Square;
    else
        return;
    pick(pos);
}

void HsvColorBox::mouseMoveEvent(QMouseEvent* event)
{
    // The button is checked as well, so a move without it picks nothing even if no release
    // arrived.
    if (m_dragging != Part::None && (event->buttons() & Qt::LeftButton))
        pick(event->position().toPoint());
}

void HsvColorBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = Part::None;
}

// The area inside the square's one-pixel frame. It can come out empty in a tiny box, so drawing
// enlarges it to at least 1 x 1.
QSize HsvColorBox::squareSize() const
{
    return squareRect().adjusted(1, 1, -1, -1).size();
}

// Comparing the doubles exactly works because m_squareHue is a copy of m_hue. Its first value, -1,
// matches no hue.
bool HsvColorBox::squareIsCurrent(QSize size) const
{
    return m_square.size() == size && m_squareHue == m_hue;
}

// Tells what was asked for, not whether it is finished: it is true while the worker still draws.
bool HsvColorBox::squareIsAhead(QSize size) const
{
    return m_squareAhead.isValid() && m_squareAheadSize == size && m_squareAheadHue == m_hue;
}

void HsvColorBox::prepareSquare()
{
    const QSize size = squareSize();
    if (squareIsCurrent(size) || squareIsAhead(size))
        return;
    m_squareAheadSize = size;
    m_squareAheadHue = m_hue;
    // The worker gets copies of size and hue and does not touch the widget. A newer request
    // replaces the future, and the older image is dropped.
    m_squareAhead = QtConcurrent::run(Threads::AwayFromHere(
        [size = size.expandedTo(QSize(1, 1)), hue = m_hue] { return drawSquare(size, hue); }));
}

void HsvColorBox::rebuildSquare()
{
    const QSize size = squareSize();
    if (squareIsCurrent(size))
        return;
    // result() waits if the worker is still drawing, so the same square is not drawn twice.
    m_square = squareIsAhead(size) ? m_squareAhead.result()
                                   : drawSquare(size.expandedTo(QSize(1, 1)), m_hue);
    // Either used just now or made for another hue or size, so it is let go.
    m_squareAhead = {};
    m_squareHue = m_hue;
}

// The strip's colours depend on its height alone, so it is redrawn only for a new size. Each row
// is one colour, scaled by kTopHue as in pick().
void HsvColorBox::rebuildStrip()
{
    const QSize size = hueStripRect().adjusted(1, 1, -1, -1).size();
    if (m_strip.size() == size)
        return;
    m_strip = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    for (int y = 0; y < m_strip.height(); ++y) {
        const auto h = static_cast<float>(fraction(y, 0, m_strip.height()) * kTopHue);
        const QRgb colour = QColor::fromHsvF(h, 1.0f, 1.0f).rgb();
        auto* line = reinterpret_cast<QRgb*>(m_strip.scanLine(y));
        std::fill(line, line + m_strip.width(), colour);
    }
}

void HsvColorBox::paintEvent(QPaintEvent*)
{
    rebuildSquare();
    rebuildStrip();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));

    const QRect square = squareRect();
    const QRect strip = hueStripRect();
    const QColor frame = palette().color(QPalette::Dark);
    painter.setPen(frame);
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is shrunk to stay inside its part.
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    painter.drawImage(square.topLeft() + QPoint(1, 1), m_square);
    painter.drawImage(strip.topLeft() + QPoint(1, 1), m_strip);
    // With the keyboard, both parts are framed in the highlight colour, two pixels wide.
    if (hasFocus()) {
        const QColor focus = palette().color(QPalette::Highlight);
        for (const QRect& part : {square, strip}) {
            painter.setPen(focus);
            painter.drawRect(part.adjusted(0, 0, -1, -1));
            // The second ring covers the outermost pixels of the image, so it has to be drawn
            // after it.
            painter.drawRect(part.adjusted(1, 1, -2, -2));
        }
    }

    painter.setRenderHint(QPainter::Antialiasing);
    // The picked point: a ring that shows on light and dark colours alike.
    const QRect inner = square.adjusted(1, 1, -1, -1);
    // The half pixel centres the ring on its pixel. For pure red in a box of 182 x 91 the centre
    // is (156.5, 1.5).
    const QPointF spot(along(m_saturation, inner.left(), inner.width()) + 0.5,
                       along(1.0 - m_value, inner.top(), inner.height()) + 0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(spot, 4.5, 4.5);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(spot, 3.0, 3.0);

    // The hue: a bar across the strip with small arrows at both sides.
    const QRect stripInner = strip.adjusted(1, 1, -1, -1);
    // Dividing by kTopHue undoes the scaling in pick(). A hue above 359 degrees gives slightly
    // more than 1, which along() clamps to the last row.
    const double y = along(m_hue / kTopHue, stripInner.top(), stripInner.height()) + 0.5;
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    const double l = strip.left();
    // QRect::right() is the last pixel inside, so the outer edge is one further.
    const double r = strip.right() + 1;
    painter.drawPolygon(QPolygonF{{l, y - 4}, {l + 5, y}, {l, y + 4}});
    painter.drawPolygon(QPolygonF{{r, y - 4}, {r - 5, y}, {r, y + 4}});
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(l + 5, y), QPointF(r - 5, y));
}
