#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of small arrow buttons that step a whole number within a range and show it in an
// associated edit box. The box always shows the position: it takes only whole numbers, and a
// number typed beyond the range becomes the nearest end of the range as it is typed. Only an
// empty box or a lone minus sign, while a number is being typed, shows no position. The Up and
// Down keys in the box step the position like the buttons.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit);
    QLineEdit* associate() const { return m_edit; }

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setWrap(bool on) { m_wrap = on; }
    bool wrap() const { return m_wrap; }

    int position() const { return m_position; }
    // False while the associated box holds no number (empty, or a lone minus sign).
    bool showsPosition() const { return m_showsPosition; }
    // Clamps to the range and writes the number into the associated box.
    void setPosition(int position);
    // One click on the up (+1) or down (-1) arrow.
    void step(int direction);

signals:
    void positionChanged(int position);
    // The box has started or stopped showing a number.
    void showsPositionChanged(bool shows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeText(const QString& text);
    void writeText(const QString& text);
    void setShowsPosition(bool shows);

    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    bool m_wrap = false;
    bool m_writing = false;
    bool m_showsPosition = true;
};
