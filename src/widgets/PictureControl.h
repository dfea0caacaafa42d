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
    // As setPicture(), with the picture as drawn made ahead by maskPicture() for the transparent
    // colour set now and no edge alpha (on another thread, say): the next paint draws it instead
    // of making it, while that colour stays and no edge alpha is set.
    void setPicture(const QImage& picture, const QImage& masked);
    void pictureChanged();
    void clearPicture() { setPicture(QImage()); }

    // Draw the picture scaled to the control's bounds (on by default) or unscaled.
    void setStretch(bool on);
    bool stretch() const { return m_stretch; }

    // Scale the picture smoothly when stretching (off by default: whole pixels are repeated or
    // dropped, which keeps a transparent colour's edges clean).
    void setSmooth(bool on);
    bool smooth() const { return m_smooth; }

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

    // While transparent drawing is on, an 8-bit alpha picture of the picture's size gives each
    // pixel its opacity: pixels that are not left out are drawn that much opaque (255 keeps
    // them as they are), and a left-out pixel with an alpha above 0 is drawn that much opaque
    // in the colour of the pixels beside it that are not left out. A null picture, or one of
    // another size than the picture, is not used.
    void setEdgeAlpha(const QImage& alpha);
    const QImage& edgeAlpha() const { return m_edgeAlpha; }
    bool usesEdgeAlpha() const;
    // The picture as the control draws it, before scaling: with transparent drawing, the left
    // out pixels cleared and the edge alpha applied.
    QImage drawnPicture() const;
    // The picture as drawn with transparent drawing: the pixels of the transparent colour (alpha
    // ignored) left out, and an edge alpha applied (a null one, or one of another size, is
    // not). Safe on any thread.
    static QImage maskPicture(const QImage& picture, QRgb transparent, const QImage& edgeAlpha);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture with the transparent colour's pixels made fully transparent.
    const QImage& maskedPicture() const;

    QImage m_picture;
    QImage m_edgeAlpha;
    // The drawn picture, kept while the picture, the colour and the edge alpha stay the same.
    mutable QImage m_masked;
    mutable qint64 m_maskedKey = 0;
    mutable qint64 m_maskedAlphaKey = 0;
    mutable QRgb m_maskedColour = 0;
    std::optional<QRgb> m_transparentColour;
    bool m_stretch = true;
    bool m_smooth = false;
    bool m_autoSize = false;
    bool m_transparent = false;
};
