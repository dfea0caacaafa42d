#pragma once

#include "ViewMath.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QThreadPool;
template <typename T> class QFutureWatcher;

// A grid of picture thumbnails, one per file: GridWidth columns of ThumbWidth x ThumbHeight
// cells with HorizBorder / VertBorder gaps, scrolled vertically. Each cell is filled with the
// background, the picture is fitted and centred (above the bottom gap), then the draw hook
// runs, then the selected cell gets its selection mark around the outside. A click selects
// when the button is released, a drag scrolls, and the arrow keys, Home, End, Page Up and
// Page Down move the selection when key navigation is on.
//
// Adding files reads nothing: a picture is decoded off the window thread at thumbnail size
// the first time its cell is drawn, and kept in a cache of limited size. A file that cannot
// be read shows as an empty cell.
class ThumbnailView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Draws over a cell after its picture: Cell is in viewport coordinates and the painter
    // carries the view's font.
    using DrawHook = std::function<void(QPainter& painter, int index, const QRect& cell)>;

    explicit ThumbnailView(QWidget* parent = nullptr);
    ~ThumbnailView() override;

    // ---- geometry and look
    void setGridWidth(int columns);
    int gridWidth() const { return m_grid.columns; }
    void setThumbWidth(int width);
    int thumbWidth() const { return m_grid.thumbWidth; }
    void setThumbHeight(int height);
    int thumbHeight() const { return m_grid.thumbHeight; }
    void setHorizBorder(int gap);
    int horizBorder() const { return m_grid.horizBorder; }
    void setVertBorder(int gap);
    int vertBorder() const { return m_grid.vertBorder; }
    // Space kept free at the bottom of each cell, below the picture.
    void setBottomGap(int gap);
    int bottomGap() const { return m_grid.bottomGap; }
    const ViewMath::GridGeometry& grid() const { return m_grid; }

    void setBackground(const QColor& colour);
    QColor background() const { return m_background; }
    // A sunken border around the view, or none.
    void setBorder(bool on);
    bool hasBorder() const;

    // The selection mark: its colour and its width with and without the keyboard focus.
    void setSelectionColor(const QColor& colour);
    QColor selectionColor() const { return m_selectionColor; }
    void setSelectionWidth(int withFocus, int withoutFocus);
    void setSelectionWidth(int width) { setSelectionWidth(width, width); }
    int selectionWidth() const;

    void setKeyNavigation(bool on) { m_keyNavigation = on; }
    bool keyNavigation() const { return m_keyNavigation; }

    void setDrawHook(DrawHook hook);

    // ---- items
    int count() const { return static_cast<int>(m_items.size()); }
    void addFile(const QString& path);
    void addFiles(const QStringList& paths);
    // Removes an item. The item that followed takes its place and is selected when the removed
    // one was selected (the new last one when the last was removed); no selection event.
    void removeAt(int index);
    void clear();
    // The file of an item; empty for an index out of range.
    QString filePath(int index) const;
    // What an item is called where it is read out (screen readers): by default its file's
    // name without the extension.
    using ItemNamer = std::function<QString(int index)>;
    void setItemNamer(ItemNamer namer) { m_itemNamer = std::move(namer); }
    QString itemName(int index) const;

    // The selected item, or -1. Setting it from code raises no event; an index out of range
    // clears the selection.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    // Scrolls so that the item is fully visible.
    void ensureVisible(int index);
    // Selects the item as the user's click does, with its event: the way assistive tools pick
    // a picture.
    void selectAsUser(int index);

    // The item under a viewport point, or -1.
    int indexAt(QPoint viewPoint) const;
    // The cell of an item in viewport coordinates.
    QRect cellRect(int index) const;

    // ---- thumbnails
    // The decoded thumbnail of an item, fitted to its cell in the screen's pixels (its
    // device-independent size is its size in the cell): a null image while it is not decoded (or
    // when the file could not be read).
    QImage thumbnail(int index) const;
    bool thumbnailFailed(int index) const;
    // Decodes what the visible cells still need and waits for it, delivering the results.
    void waitForThumbnails();
    // Largest memory the cached thumbnails may take, in bytes.
    void setCacheLimit(qint64 bytes);
    // Decodes started since the view was made (for tests and benchmarks).
    int decodesStarted() const { return m_decodesStarted; }
    int decodesInFlight() const { return static_cast<int>(m_inFlight.size()); }

signals:
    // The user selected an item by mouse or key; Index may be the selection that was already
    // there.
    void imageSelected(int index);
    void imageDoubleClicked(int index);
    // Any mouse button pressed on the view, before the view acts on it.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint viewPoint,
                   int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item
    {
        QString path;
        quint64 id = 0;
    };
    struct Decoded
    {
        quint64 id = 0;
        quint64 generation = 0;
        QImage image;
    };

    void geometryChanged();
    void updateScrollRange();
    QRect pictureBox(const QRect& cell) const;
    void requestVisible();
    void pump();
    void finished(QFutureWatcher<Decoded>* watcher);
    void drawSelection(QPainter& painter, const QRect& cell) const;

    ViewMath::GridGeometry m_grid{1, 64, 64, 4, 4, 0};
    QColor m_background;
    bool m_ownBackground = false;
    QColor m_selectionColor = QColor(219, 175, 0);
    int m_selectionWidthFocus = 2;
    int m_selectionWidthNoFocus = 2;
    bool m_keyNavigation = true;
    DrawHook m_drawHook;
    ItemNamer m_itemNamer;

    QList<Item> m_items;
    quint64 m_nextId = 1;
    int m_selected = -1;

    // Mouse state between press and release.
    QPoint m_pressPoint;
    int m_pressOffset = 0;
    int m_pressIndex = -1;
    bool m_pressed = false;
    bool m_dragging = false;

    // Thumbnails: the cache, the items that failed, the wanted queue and the running decodes.
    QCache<quint64, QImage> m_cache;
    QSet<quint64> m_failed;
    QList<QPair<int, quint64>> m_wanted; // index at request time, item id
    QSet<quint64> m_wantedIds;
    QHash<QFutureWatcher<Decoded>*, quint64> m_inFlight;
    QSet<quint64> m_inFlightIds;
    quint64 m_generation = 1;
    QThreadPool* m_pool = nullptr;
    int m_decodesStarted = 0;
};
