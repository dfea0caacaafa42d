/*
 * Lays out, paints and scrolls a grid of thumbnails and decodes them on a thread pool, while the
 * window thread alone touches the view's state. paintEvent() draws what m_cache holds, then
 * requestVisible() rebuilds the queue of missing thumbnails and pump() starts jobs from it;
 * finished() takes a result in, asks for a repaint if it is current, and pumps again. Items carry
 * ids that stay the same when indexes shift, so the cache and the sets of failed and running
 * decodes are keyed by id. m_generation tells outdated results from current ones.
 */
#include "ThumbnailView.h"

#include "AccessibleViews.h"
#include "ImageIO.h"
#include "Threads.h"

#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// The cache counts in kilobytes.
constexpr qint64 kDefaultCacheBytes = 64 * 1024 * 1024;

// Whole kilobytes, rounded down but at least 1, so a tiny image still counts against the limit: 64
// x 64 pixels at 4 bytes are 16384 bytes and cost 16.
int cost(const QImage& image)
{
    return static_cast<int>(qMax<qint64>(1, image.sizeInBytes() / 1024));
}

} // namespace

ThumbnailView::ThumbnailView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the viewport before painting, so paintEvent() has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    AccessibleViews::install();
    m_background = palette().color(QPalette::Window);
    m_cache.setMaxCost(static_cast<int>(kDefaultCacheBytes / 1024));
    m_pool = new QThreadPool(this);
    m_pool->setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    updateScrollRange();
}

ThumbnailView::~ThumbnailView()
{
    // Decodes still running hold only their own copies; wait so none outlives the pool.
    m_pool->clear();
    m_pool->waitForDone();
}

void ThumbnailView::setGridWidth(int columns)
{
    m_grid.columns = qMax(1, columns);
    geometryChanged();
}

void ThumbnailView::setThumbWidth(int width)
{
    m_grid.thumbWidth = qMax(0, width);
    geometryChanged();
}

void ThumbnailView::setThumbHeight(int height)
{
    m_grid.thumbHeight = qMax(0, height);
    geometryChanged();
}

// The gaps lie outside the cells and leave the picture box as it is, so cached thumbnails stay
// valid and geometryChanged() is not needed.
void ThumbnailView::setHorizBorder(int gap)
{
    m_grid.horizBorder = qMax(0, gap);
    updateScrollRange();
    viewport()->update();
}

void ThumbnailView::setVertBorder(int gap)
{
    m_grid.vertBorder = qMax(0, gap);
    updateScrollRange();
    viewport()->update();
}

void ThumbnailView::setBottomGap(int gap)
{
    m_grid.bottomGap = qMax(0, gap);
    geometryChanged();
}

void ThumbnailView::geometryChanged()
{
    // Thumbnails are decoded for the picture box, so a new box size needs new thumbnails.
    m_cache.clear();
    m_failed.clear();
    m_wanted.clear();
    m_wantedIds.clear();
    // Jobs already running were given the old box size; the new number makes finished() drop their
    // images. They stay in m_inFlight, because they still occupy pool threads.
    ++m_generation;
    updateScrollRange();
    viewport()->update();
}

void ThumbnailView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Without a background of its own the view has the window's, in a new palette too.
    if (event->type() == QEvent::PaletteChange && !m_ownBackground) {
        m_background = palette().color(QPalette::Window);
        viewport()->update();
    }
}

void ThumbnailView::setBackground(const QColor& colour)
{
    // From here on changeEvent() leaves the colour alone when the palette changes.
    m_ownBackground = true;
    m_background = colour;
    viewport()->update();
}

void ThumbnailView::setBorder(bool on)
{
    setFrameStyle(on ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

bool ThumbnailView::hasBorder() const
{
    return frameShape() != QFrame::NoFrame;
}

void ThumbnailView::setSelectionColor(const QColor& colour)
{
    m_selectionColor = colour;
    viewport()->update();
}

void ThumbnailView::setSelectionWidth(int withFocus, int withoutFocus)
{
    m_selectionWidthFocus = qMax(0, withFocus);
    m_selectionWidthNoFocus = qMax(0, withoutFocus);
    viewport()->update();
}

// Depends on the focus at the moment of the call, which is why both focus handlers repaint.
int ThumbnailView::selectionWidth() const
{
    return hasFocus() ? m_selectionWidthFocus : m_selectionWidthNoFocus;
}

void ThumbnailView::setDrawHook(DrawHook hook)
{
    m_drawHook = std::move(hook);
    viewport()->update();
}

void ThumbnailView::addFile(const QString& path)
{
    addFiles({path});
}

// Each item gets a fresh id from m_nextId, which clear() does not reset, so an id is not reused
// and a late decode cannot be taken for another item's.
void ThumbnailView::addFiles(const QStringList& paths)
{
    m_items.reserve(m_items.size() + paths.size());
    for (const QString& path : paths)
        m_items.append(Item{path, m_nextId++});
    updateScrollRange();
    viewport()->update();
    AccessibleViews::itemsChanged(this);
}

void ThumbnailView::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    // Read before the removal, after which the index belongs to the next item.
    const quint64 id = m_items.at(index).id;
    m_items.removeAt(index);
    m_cache.remove(id);
    m_failed.remove(id);
    // With 5 items and 3 selected, removing 1 makes the selection 2, still the same picture.
    // Removing a selected 4 gives min(4, 3) = 3, and removing the sole item gives min(0, -1) = -1,
    // no selection.
    if (m_selected > index)
        --m_selected;
    else if (m_selected == index)
        m_selected = qMin(index, count() - 1);
    updateScrollRange();
    viewport()->update();
    AccessibleViews::itemsChanged(this);
}

void ThumbnailView::clear()
{
    m_items.clear();
    m_selected = -1;
    m_cache.clear();
    m_failed.clear();
    m_wanted.clear();
    m_wantedIds.clear();
    // Decodes still running belong to items that are gone; finished() discards their results.
    ++m_generation;
    verticalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
    AccessibleViews::itemsChanged(this);
}

QString ThumbnailView::filePath(int index) const
{
    return index >= 0 && index < count() ? m_items.at(index).path : QString();
}

QString ThumbnailView::itemName(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_itemNamer ? m_itemNamer(index) : QFileInfo(filePath(index)).completeBaseName();
}

void ThumbnailView::setSelectedIndex(int index)
{
    const int selected = index >= 0 && index < count() ? index : -1;
    // An unchanged selection causes neither a repaint nor an accessibility notice.
    if (selected == m_selected)
        return;
    m_selected = selected;
    viewport()->update();
    AccessibleViews::selectionChanged(this, m_selected);
}

// An index out of range is ignored here, whereas setSelectedIndex() would clear the selection. The
// signal comes last, so its receivers find the item selected and scrolled into view.
void ThumbnailView::selectAsUser(int index)
{
    if (index < 0 || index >= count())
        return;
    setSelectedIndex(index);
    ensureVisible(index);
    emit imageSelected(index);
}

void ThumbnailView::ensureVisible(int index)
{
    if (index < 0 || index >= count())
        return;
    // The scroll bar clamps values to its range, so the range must be current before the new
    // offset is set.
    updateScrollRange();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(ViewMath::offsetToShow(m_grid, index, bar->value(), viewport()->height()));
}

int ThumbnailView::indexAt(QPoint viewPoint) const
{
    // Viewport to content coordinates: at scroll offset 100 a point at y = 30 lies at content y =
    // 130. cellRect() goes the other way.
    return ViewMath::indexAt(m_grid, count(), viewPoint + QPoint(0, verticalScrollBar()->value()));
}

QRect ThumbnailView::cellRect(int index) const
{
    return ViewMath::cellRect(m_grid, index).translated(0, -verticalScrollBar()->value());
}

// The gap is limited to the cell height, so the box cannot get a negative height: a cell 64 high
// with a gap of 20 leaves 44, with a gap of 100 it leaves 0.
QRect ThumbnailView::pictureBox(const QRect& cell) const
{
    return cell.adjusted(0, 0, 0, -qMin(m_grid.bottomGap, cell.height()));
}

QImage ThumbnailView::thumbnail(int index) const
{
    if (index < 0 || index >= count())
        return QImage();
    const QImage* image = m_cache.object(m_items.at(index).id);
    return image ? *image : QImage();
}

bool ThumbnailView::thumbnailFailed(int index) const
{
    return index >= 0 && index < count() && m_failed.contains(m_items.at(index).id);
}

void ThumbnailView::setCacheLimit(qint64 bytes)
{
    // Limits under 2048 bytes all end up as one kilobyte, and the upper bound keeps the value
    // within int. Lowering the limit evicts entries at once.
    m_cache.setMaxCost(static_cast<int>(std::clamp<qint64>(bytes / 1024, 1, INT_MAX)));
}

void ThumbnailView::updateScrollRange()
{
    const int content = ViewMath::contentHeight(m_grid, count());
    QScrollBar* bar = verticalScrollBar();
    // Setting the range can show or hide the scroll bar and so lay out the viewport again. The
    // height is measured anew until it holds still, for three rounds at most so that the loop must
    // end.
    for (int round = 0; round < 3; ++round) {
        const int height = viewport()->height();
        bar->setRange(0, ViewMath::maxOffset(content, height));
        bar->setPageStep(qMax(1, height));
        // A third of a row per step: height 64 and gap 4 give 68 / 3 = 22 pixels.
        bar->setSingleStep(qMax(1, (m_grid.thumbHeight + m_grid.vertBorder) / 3));
        if (viewport()->height() == height)
            break;
    }
}

void ThumbnailView::requestVisible()
{
    // Only what is on screen is wanted; whatever scrolled away is forgotten.
    m_wanted.clear();
    m_wantedIds.clear();
    // A picture box without area has nothing to show, so nothing is decoded for it.
    if (m_grid.thumbWidth <= 0 || m_grid.thumbHeight - m_grid.bottomGap <= 0)
        return;
    const auto [first, last] =
        ViewMath::visibleRange(m_grid, count(), verticalScrollBar()->value(), viewport()->height());
    for (int i = first; i <= last; ++i) {
        const quint64 id = m_items.at(i).id;
        // A failed item is not tried again until geometryChanged() or clear() empties m_failed.
        if (m_cache.contains(id) || m_failed.contains(id) || m_inFlightIds.contains(id))
            continue;
        m_wanted.append({i, id});
        m_wantedIds.insert(id);
    }
}

// Starts no more jobs than the pool has threads. The rest waits in m_wanted, where
// requestVisible() can still forget it after a scroll; work handed to the pool could not be
// dropped that way.
void ThumbnailView::pump()
{
    const int maxJobs = qMax(1, m_pool->maxThreadCount());
    // Decoded for the screen's pixels, so thumbnails stay sharp on high-density screens.
    const qreal scale = qMax<qreal>(1.0, viewport()->devicePixelRatioF());
    // The box in device pixels: 64 x 44 at a ratio of 1.5 becomes 96 x 66.
    const QSize box =
        (QSizeF(pictureBox(QRect(0, 0, m_grid.thumbWidth, m_grid.thumbHeight)).size()) * scale)
            .toSize();
    while (m_inFlight.size() < maxJobs && !m_wanted.isEmpty()) {
        const auto [index, id] = m_wanted.takeFirst();
        m_wantedIds.remove(id);
        // The queue may be older than the item list. After a removal the index can be past the end
        // or point to another item, which the id comparison reveals.
        if (index >= count() || m_items.at(index).id != id || m_cache.contains(id) ||
            m_failed.contains(id) || m_inFlightIds.contains(id))
            continue;
        const QString path = m_items.at(index).path;
        const quint64 generation = m_generation;
        auto* watcher = new QFutureWatcher<Decoded>(this);
        // Connected before setFuture(), so that a job which ends at once is still reported.
        connect(watcher, &QFutureWatcherBase::finished, this,
                [this, watcher] { finished(watcher); });
        m_inFlight.insert(watcher, id);
        m_inFlightIds.insert(id);
        ++m_decodesStarted;
        // The job captures copies and not the view, so the window thread may change items and
        // geometry while it runs.
        watcher->setFuture(QtConcurrent::run(
            m_pool, Threads::AwayFromHere([path, box, scale, id = id, generation] {
                // The image stays null when reading fails, which is how finished() recognises a
                // failure.
                Decoded decoded{id, generation, QImage()};
                ImageIO::DecodeResult result = ImageIO::readThumbnail(path, box);
                if (result.ok()) {
                    // Scaled here, off the window thread, so drawing a cell is a plain copy.
                    const QSize fitted =
                        ViewMath::fitInto(result.image.size(), QRect(QPoint(), box)).size();
                    decoded.image =
                        result.image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    // With the ratio set, a 96 x 66 pixel image at 1.5 reports a
                    // device-independent size of 64 x 44, the size paintEvent() fits into the
                    // cell.
                    decoded.image.setDevicePixelRatio(scale);
                }
                return decoded;
            })));
    }
}

void ThumbnailView::finished(QFutureWatcher<Decoded>* watcher)
{
    // waitForThumbnails() calls this directly, so the watcher's own signal may arrive for a result
    // already handled. The missing entry ends that second call.
    const auto it = m_inFlight.find(watcher);
    if (it == m_inFlight.end())
        return;
    m_inFlightIds.remove(it.value());
    m_inFlight.erase(it);
    const Decoded decoded = watcher->result();
    // Deleted later and not here, since the watcher may be in the middle of emitting the signal
    // that led to this call.
    watcher->deleteLater();
    if (decoded.generation == m_generation) {
        // The cache takes ownership of the new QImage and deletes it on eviction.
        if (decoded.image.isNull())
            m_failed.insert(decoded.id);
        else
            m_cache.insert(decoded.id, new QImage(decoded.image), cost(decoded.image));
        viewport()->update();
    }
    // Runs for outdated results too, because their thread is free again either way.
    pump();
}

// Blocks the calling thread. Each round queues what is missing, starts jobs and collects them;
// jobs that finished() starts meanwhile are collected in the next round. The round count bounds
// the wait.
void ThumbnailView::waitForThumbnails()
{
    for (int round = 0; round < 10000; ++round) {
        requestVisible();
        pump();
        if (m_inFlight.isEmpty())
            return;
        // A copy of the keys, because finished() removes entries from m_inFlight and, through
        // pump(), adds new ones.
        const QList<QFutureWatcher<Decoded>*> running = m_inFlight.keys();
        for (QFutureWatcher<Decoded>* watcher : running) {
            watcher->waitForFinished();
            finished(watcher);
        }
    }
}

// Four bars just outside the cell. For a cell at (10, 10) of 64 x 64 and width 2, the top bar
// starts at y = 8 and the bottom one at 74, as QRect::bottom() is 73, the last row inside. The
// side bars span the cell height alone, so no corner is painted twice.
void ThumbnailView::drawSelection(QPainter& painter, const QRect& cell) const
{
    const int w = selectionWidth();
    if (w <= 0)
        return;
    const QRect outer = cell.adjusted(-w, -w, w, w);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), w), m_selectionColor);
    painter.fillRect(QRect(outer.left(), cell.bottom() + 1, outer.width(), w), m_selectionColor);
    painter.fillRect(QRect(outer.left(), cell.top(), w, cell.height()), m_selectionColor);
    painter.fillRect(QRect(cell.right() + 1, cell.top(), w, cell.height()), m_selectionColor);
}

void ThumbnailView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, m_background);

    const int mark = selectionWidth();
    const int offset = verticalScrollBar()->value();
    // Widened by the mark on both sides, so a selected cell just out of view still shows the part
    // of its mark that reaches in: offset 100, height 300 and mark 2 search 304 pixels from 98.
    const auto [first, last] =
        ViewMath::visibleRange(m_grid, count(), offset - mark, viewport()->height() + 2 * mark);
    for (int i = first; i <= last; ++i) {
        const QRect cell = cellRect(i);
        if (!cell.adjusted(-mark, -mark, mark, mark).intersects(exposed))
            continue;
        if (const QImage* image = m_cache.object(m_items.at(i).id)) {
            const QRect target =
                ViewMath::fitInto(image->deviceIndependentSize().toSize(), pictureBox(cell));
            painter.drawImage(target, *image);
        }
        if (m_drawHook) {
            // Whatever the hook changes on the painter is undone before the selection mark and the
            // next cell.
            painter.save();
            painter.setFont(font());
            m_drawHook(painter, i, cell);
            painter.restore();
        }
        if (i == m_selected)
            drawSelection(painter, cell);
    }
    painter.end();

    // The queue is rebuilt before pump() takes from it, so jobs start for the current scroll
    // position.
    requestVisible();
    pump();
}

void ThumbnailView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range and page step both depend on the viewport height.
    updateScrollRange();
}

void ThumbnailView::scrollContentsBy(int, int)
{
    // Cell positions are computed from the scroll bar's value at paint time, so a repaint is all
    // that scrolling needs.
    viewport()->update();
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int index = indexAt(pos);
    emit mouseDown(event->button(), event->modifiers(), pos, index);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = pos;
    // Kept so that a drag is measured from its start and not from the previous move.
    m_pressOffset = verticalScrollBar()->value();
    m_pressIndex = index;
}

void ThumbnailView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint pos = event->position().toPoint();
    const int dy = pos.y() - m_pressPoint.y();
    // The drag distance counts until the drag begins; afterwards the view follows even when the
    // pointer returns near its start.
    if (!m_dragging && qAbs(dy) < QApplication::startDragDistance())
        return;
    // Dragging moves the thumbnails with the pointer.
    m_dragging = true;
    // Pressed at offset 200 and moved 30 down gives 170; the scroll bar clamps the result to its
    // range.
    verticalScrollBar()->setValue(m_pressOffset - dy);
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging)
        return;
    const int index = indexAt(event->position().toPoint());
    // Press and release must hit the same item; sliding onto a neighbour or releasing in a gap
    // selects nothing.
    if (index < 0 || index != m_pressIndex)
        return;
    setSelectedIndex(index);
    ensureVisible(index);
    emit imageSelected(index);
}

void ThumbnailView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int index = indexAt(pos);
    emit mouseDown(event->button(), event->modifiers(), pos, index);
    if (event->button() != Qt::LeftButton)
        return;
    // The first click of the pair has selected already; the second release selects nothing.
    m_pressed = false;
    // The index is -1 when the double click hit no cell.
    emit imageDoubleClicked(index);
}

void ThumbnailView::keyPressEvent(QKeyEvent* event)
{
    using ViewMath::NavKey;
    static const QHash<int, NavKey> keys{
        {Qt::Key_Left, NavKey::Left},     {Qt::Key_Right, NavKey::Right},
        {Qt::Key_Up, NavKey::Up},         {Qt::Key_Down, NavKey::Down},
        {Qt::Key_Home, NavKey::Home},     {Qt::Key_End, NavKey::End},
        {Qt::Key_PageUp, NavKey::PageUp}, {Qt::Key_PageDown, NavKey::PageDown},
    };
    const auto key = keys.constFind(event->key());
    if (!m_keyNavigation || key == keys.constEnd() || count() == 0) {
        // An ignored event goes on to the parent widget, so unhandled keys keep working there.
        event->ignore();
        return;
    }
    // Page Up and Page Down move by whole rows: 3 rows of 4 columns make 12 items.
    const int pageItems = ViewMath::rowsPerPage(m_grid, viewport()->height()) * m_grid.columns;
    const int index = ViewMath::navigate(*key, m_selected, count(), m_grid.columns, pageItems);
    setSelectedIndex(index);
    ensureVisible(index);
    // Raised even when the selection stays, so the owner shows the selected picture again.
    emit imageSelected(index);
}

void ThumbnailView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The selection mark may have another width with the focus.
    viewport()->update();
    // A reader names the selected picture as the one with the focus.
    AccessibleViews::selectionChanged(this, m_selected);
}

void ThumbnailView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
