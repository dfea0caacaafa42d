#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QLine>
#include <QList>
#include <QPainterPath>

class QTimer;

// Shows one picture at its top-left corner, zoomed in whole percent and scrolled by offsets
// counted in zoomed pixels. Keeps a single undo copy of its picture. Mouse events reach
// subclasses through the usual mousePressEvent/mouseMoveEvent/mouseReleaseEvent overrides, with
// positions in view (viewport) coordinates. Child controls laid over the picture (the hair
// overlay, the frame box) are children of overlayParent().
class PictureView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // The picture, 24-bit (Format_RGB32). Edit it in place through picture() and call
    // pictureChanged() afterwards.
    const QImage& picture() const { return m_picture; }
    QImage& picture() { return m_picture; }
    void setPicture(const QImage& picture);
    // Gives the picture a new size: the content stays where it fits, a larger picture is cut
    // at the right and bottom and a smaller one is extended with Fill.
    void setPictureSize(QSize size, const QColor& fill = Qt::white);
    // Repaints and updates the scroll ranges after the picture was changed in place; the
    // inverted lines drawn on the window disappear, as on any repaint.
    void pictureChanged();

    // Loads a complete picture file held in memory, recognising its format from the content.
    // An unrecognised stream leaves the picture unchanged and returns false.
    bool loadFromData(const QByteArray& data, QString* error = nullptr);
    // Saves the picture as a JPEG file with the given quality.
    bool saveJpeg(const QString& path, int quality, QString* error = nullptr) const;

    // Zoom in whole percent; non-positive or unchanged values are ignored.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // Zoom so that the whole picture fits: the smaller of the two truncated percentages.
    void fit();
    // When on, fit() runs whenever the picture or the view size changes.
    void setAutoFit(bool on);
    bool autoFit() const { return m_autoFit; }

    // Scroll offsets in zoomed pixels, clamped to the scrollable range.
    int offsetX() const;
    int offsetY() const;
    void setOffsetX(int x);
    void setOffsetY(int y);

    void setBackground(const QColor& colour);
    QColor background() const { return m_background; }
    // Smooth display with a cubic B-spline when the picture is shown scaled.
    void setBSplineDisplay(bool on);
    bool bsplineDisplay() const { return m_bspline; }

    // Shows another picture of the same size in place of the picture, which stays as it is
    // (undo copy, scroll offsets and zoom included) until clearShownPicture() shows it again.
    // A picture of another size is not shown.
    void setShownPicture(const QImage& picture);
    void clearShownPicture();
    bool showsOtherPicture() const { return !m_shown.isNull(); }

    // The single undo copy. saveUndo() copies the picture; restoreUndo() copies it back,
    // repaints and keeps it, and does nothing when the copy is smaller than 2 x 2.
    void saveUndo();
    void restoreUndo();
    const QImage& undoCopy() const { return m_undo; }
    // When on (the default), beginProcessing() saves the undo copy before a processing step.
    void setAutoUndo(bool on) { m_autoUndo = on; }
    bool autoUndo() const { return m_autoUndo; }
    void beginProcessing();

    // A view point as a picture point: Round((v + offset) / zoom factor), halves to even.
    QPoint toPicture(QPoint viewPoint) const;

    // Draws an inverting line on the window, not into the picture; drawing the same line
    // twice restores the screen. Every such line disappears when the view is repainted.
    void drawInvertedLine(QPoint from, QPoint to);
    // The inverted lines now on the window, in the order they were drawn.
    const QList<QLine>& invertedLines() const { return m_invertedLines; }

    // Parent for controls laid over the picture; its coordinates are view coordinates.
    QWidget* overlayParent() const;

    // A flood-fill selection (mask the size of the picture, non-zero = selected), shown as an
    // animated outline until cleared.
    void setSelection(const QImage& mask);
    void clearSelection();
    bool hasSelection() const { return !m_selection.isNull(); }
    const QImage& selection() const { return m_selection; }
    // One step of the outline's animation; a timer calls it while a selection is shown.
    void advanceSelectionOutline();
    int selectionOutlinePhase() const { return m_marchingPhase; }

signals:
    void zoomChanged(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRanges();
    QSize viewSize() const;
    void afterPictureReplaced();
    // The picture as shown: resampled with the B-spline for the current zoom when that is on.
    const QImage* displayImage();

    QImage m_scaled;
    qint64 m_scaledKey = 0;
    int m_scaledZoom = 0;
    QPainterPath m_selectionOutline;
    QTimer* m_marchTimer = nullptr;
    bool m_autoFit = false;
    bool m_updatingRanges = false;

    QImage m_picture;
    QImage m_shown; // shown instead of m_picture while set
    QImage m_undo;
    QImage m_selection;
    QColor m_background = Qt::white;
    QList<QLine> m_invertedLines;
    int m_zoom = 100;
    bool m_autoUndo = true;
    bool m_bspline = false;
    int m_marchingPhase = 0;
};
