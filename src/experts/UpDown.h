#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of small arrow buttons that step a whole number within a range and show it in an
// associated edit box. Typing into the box sets the position as far as the range allows; the
// Up and Down keys in the box step it like the buttons.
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
    // Clamps to the range and writes the number into the associated box.
    void setPosition(int position);
    // One click on the up (+1) or down (-1) arrow.
    void step(int direction);

signals:
    void positionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeText(const QString& text);

    QLineEdit* m_edit = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    bool m_wrap = false;
    bool m_writing = false;
};
