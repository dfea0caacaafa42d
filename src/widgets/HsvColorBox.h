#pragma once

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QWidget>

// A hue/saturation/value colour picker: a saturation (left to right) / value (top to bottom)
// square for the current hue and a hue strip on its right. Works from 182 x 91 pixels.
// Every pick and every drag step of the user raises colorChanged with the picked red, green
// and blue; setting a colour from code keeps exactly that colour and raises nothing.
// With the keyboard: the arrow keys move the pick in the square (saturation left and right,
// value up and down), Shift+Up / Shift+Down move the hue a little and Page Up / Page Down a
// lot. The box takes the focus with Tab and frames itself while it has it.
class HsvColorBox : public QWidget
{
    Q_OBJECT
public:
    explicit HsvColorBox(QWidget* parent = nullptr);

    void setColor(const QColor& colour);
    void setColor(int red, int green, int blue) { setColor(QColor(red, green, blue)); }
    QColor color() const { return m_color; }
    int red() const { return m_color.red(); }
    int green() const { return m_color.green(); }
    int blue() const { return m_color.blue(); }

    // Hue 0..359, saturation and value 0..255 of the marker positions.
    int hue() const;
    int saturation() const;
    int value() const;

    // Where the two parts lie, in widget coordinates.
    QRect squareRect() const;
    QRect hueStripRect() const;

    QSize sizeHint() const override { return QSize(182, 91); }
    QSize minimumSizeHint() const override { return QSize(40, 24); }

signals:
    void colorChanged(int red, int green, int blue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Part
    {
        None,
        Square,
        HueStrip
    };

    void pick(QPoint point);
    // The markers moved from code or keys: the colour they give, raised as a pick is.
    void picked();
    QSize squareSize() const;
    // The square drawn is of this size and the hue; the one being drawn ahead is.
    bool squareIsCurrent(QSize size) const;
    bool squareIsAhead(QSize size) const;
    void prepareSquare();
    void rebuildSquare();
    void rebuildStrip();

    QColor m_color = Qt::red;
    double m_hue = 0.0;        // 0 .. 1, kept when the colour has none (greys)
    double m_saturation = 1.0; // 0 .. 1
    double m_value = 1.0;      // 0 .. 1
    Part m_dragging = Part::None;
    QImage m_square;
    double m_squareHue = -1.0;
    // The square of a hue being drawn ahead, for that hue and size.
    QFuture<QImage> m_squareAhead;
    QSize m_squareAheadSize;
    double m_squareAheadHue = -1.0;
    QImage m_strip;
};
