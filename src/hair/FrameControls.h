#pragma once

#include <QPoint>
#include <QToolButton>
#include <QWidget>

// The steps of the frame buttons around the face, by their Tag: 1..4 move the hair picture
// one pixel (left, up, right, down); 5..10 stretch it (taller, lower, wider, narrower, both
// larger, both smaller). Any other tag gives no step.
QPoint FrameStepForTag(int tag);
bool IsStretchTag(int tag);
bool IsMoveTag(int tag);

// A flat button around the face that carries its meaning in its Tag. It reports the press and
// the release of the left mouse button wherever the pointer is at the release (the hold lasts
// until then), and clicked() as usual when the release happens over the button.
class FrameButton : public QToolButton
{
    Q_OBJECT
public:
    FrameButton(int tag, QWidget* parent = nullptr);
    const int Tag;
    // Ends a hold whose release will not come (a dialog, a tab switch, a lost grab): the
    // button rises and mouseUp is emitted, as a release would.
    void endHold();

signals:
    void mouseDown(int tag);
    void mouseUp(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_held = false;
};

// The panel around the face view that holds the ten frame buttons and the reset button at
// their places. The main window lays the face view on it, above the buttons' panel background.
class FrameControlsPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FrameControlsPanel(QWidget* parent = nullptr);

    FrameButton* b1;
    FrameButton* b2;
    FrameButton* b3;
    FrameButton* b4;
    FrameButton* b5;
    FrameButton* b6;
    FrameButton* b7;
    FrameButton* b8;
    FrameButton* b9;
    FrameButton* b10;
    // Puts the hair picture back over the whole face picture.
    QToolButton* SpeedButton9;
    // Scales and places the hairstyle to the face's own head, from its landmarks.
    QToolButton* bFitToFace;

    // b1 .. b10 in Tag order.
    QList<FrameButton*> frameButtons() const;

protected:
    // The glyphs are drawn anew in a new palette's colours.
    void changeEvent(QEvent* event) override;
};
