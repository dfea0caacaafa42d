#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

// A picture on a form: draws its picture stretched to its own bounds (or unscaled at its
// top-left corner), optionally leaving out every pixel of one transparent colour. It can follow
// its picture's size or keep the bounds it was given. The hair overlay, the experts' working
// pictures and shape templates are such controls.
class PictureControl : public QWidget
{
    Q_OBJECT
public:
    explicit PictureControl(QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    // Edit in place through picture(), then call pictureChanged().
    QImage& picture() { return m_picture; }
    void setPicture(const QImage& picture);
    void pictureChanged();
    void clearPicture() { setPicture(QImage()); }

    // Draw the picture scaled to the control's bounds (on by default) or unscaled.
    void setStretch(bool on);
    bool stretch() const { return m_stretch; }

    // When on, the control takes its picture's size now and whenever the picture is replaced.
    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }

    // Leave out the transparent colour when drawing. The transparent colour is the one set
    // with setTransparentColor(), or else the colour of the picture's bottom-left pixel.
    void setTransparent(bool on);
    bool transparent() const { return m_transparent; }
    void setTransparentColor(QRgb colour);
    void resetTransparentColor();
    // The colour left out (alpha ignored); nothing for an empty picture without a set colour.
    std::optional<QRgb> transparentColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture with the transparent colour's pixels made fully transparent.
    const QImage& maskedPicture();

    QImage m_picture;
    QImage m_masked;
    qint64 m_maskedKey = 0;
    QRgb m_maskedColour = 0;
    std::optional<QRgb> m_transparentColour;
    bool m_stretch = true;
    bool m_autoSize = false;
    bool m_transparent = false;
};
