/*
 * Gives screen readers and other assistive tools a view of three custom widgets: a thumbnail grid
 * as a list of pictures, a colour box as a colour chooser, and a picture view as a graphic. A
 * factory handed to Qt picks the wrapper by class name when a tool asks about a widget. Wrappers
 * keep no copy of the widget's state and read it when queried, while the grid's picture items are
 * created on demand and cached by index. The notification functions tell Qt that something
 * changed, so they belong after the widget has taken its new state.
 */
#include "AccessibleViews.h"

#include "HsvColorBox.h"
#include "PictureView.h"
#include "ThumbnailView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace AccessibleViews {

namespace {

// One picture of a thumbnail grid. It stands for a place in the grid: once the grid holds
// fewer pictures it is no longer valid.
class ThumbnailItem : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ThumbnailItem(ThumbnailView* view, int index) : m_view(view), m_index(index) {}

    // The guarded pointer turns null when the grid is destroyed, and the count is read anew on
    // each call. With 5 pictures index 4 is valid; after a drop to 3 it is not, and it becomes
    // valid again if the grid grows back.
    bool isValid() const override { return m_view && m_index < m_view->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text which) const override
    {
        if (!isValid())
            return {};
        switch (which) {
        case QAccessible::Name:
            return m_view->itemName(m_index);
        case QAccessible::Description:
            return m_view->toolTip();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QWidget* viewport = m_view->viewport();
        const QRect cell = m_view->cellRect(m_index);
        // The cell is in viewport coordinates, while accessibility expects screen coordinates.
        // Only the corner is mapped, as the size stays the same.
        return QRect(viewport->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // Pressed or given the focus, the picture is chosen as a click chooses it.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        // A tool may hold an item after its picture has gone, so a stale item or an unknown action
        // name is ignored.
        if (!isValid() || !actionNames().contains(name))
            return;
        m_view->setFocus(Qt::OtherFocusReason);
        m_view->selectAsUser(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = m_view->selectedIndex() == m_index;
        // Keyboard focus belongs to the grid widget, so a picture counts as focused when it is the
        // selected one and the grid has the focus.
        state.focused = state.selected && m_view->hasFocus();
        state.invisible = !m_view->isVisible();
        state.offscreen = !m_view->viewport()->rect().intersects(m_view->cellRect(m_index));
        return state;
    }

private:
    QPointer<ThumbnailView> m_view;
    int m_index;
};

// A thumbnail grid: a list whose children are its pictures rather than its scroll bars.
class ThumbnailList : public QAccessibleWidget
{
public:
    explicit ThumbnailList(ThumbnailView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ThumbnailList() override
    {
        // The items were registered with Qt, which owns them from then on, so they are released
        // through their ids rather than with delete.
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    ThumbnailView* view() const { return static_cast<ThumbnailView*>(widget()); }

    int childCount() const override { return view()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        // This range check lets childAt and focusChild pass on an index without testing it: -1,
        // for instance, yields no child.
        if (index < 0 || index >= view()->count())
            return nullptr;
        const auto found = m_items.constFind(index);
        // Qt may have dropped the interface behind a stored id. The lookup then gives null and a
        // new item replaces the old entry below.
        if (found != m_items.constEnd())
            if (QAccessibleInterface* item = QAccessible::accessibleInterface(*found))
                return item;
        auto* item = new ThumbnailItem(view(), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Items are matched by identity, so one that child() did not hand out gives -1. So does a
        // cached item whose place is now beyond the end of the grid.
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < view()->count() ? it.key() : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QWidget* viewport = view()->viewport();
        return child(view()->indexAt(viewport->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface* focusChild() const override
    {
        return view()->hasFocus() ? child(view()->selectedIndex()) : nullptr;
    }

private:
    // Filled by the const child(), hence mutable. Ids are kept rather than pointers, so an item
    // deleted elsewhere is noticed instead of left dangling. Entries beyond a shrunken grid stay
    // and serve again if it grows.
    mutable QHash<int, QAccessible::Id> m_items;
};

// A colour box: a colour chooser whose value is the colour picked.
class ColorBoxAccessible : public QAccessibleWidget
{
public:
    explicit ColorBoxAccessible(HsvColorBox* box)
        : QAccessibleWidget(box, QAccessible::ColorChooser)
    {
    }

    QString text(QAccessible::Text which) const override
    {
        const auto* box = static_cast<const HsvColorBox*>(widget());
        switch (which) {
        case QAccessible::Value:
            // The colour as "#rrggbb", so pure red reads "#ff0000"; valueChanged announces the
            // same form.
            return box->color().name();
        case QAccessible::Description: {
            const QString own = QAccessibleWidget::text(which);
            // A description set on the widget wins; the colour parts are spelled out only when
            // there is none.
            return own.isEmpty() ? HsvColorBox::tr("red %1, green %2, blue %3")
                                       .arg(box->red())
                                       .arg(box->green())
                                       .arg(box->blue())
                                 : own;
        }
        default:
            return QAccessibleWidget::text(which);
        }
    }
    // Only the visible part; its scroll bars and frame are nothing to a reader.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// A picture view: a graphic that tells what it shows and how large it is.
class PictureAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit PictureAccessible(PictureView* view) : QAccessibleWidget(view, QAccessible::Graphic) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        // Other interfaces still come from the base class; returning null here would take away the
        // widget's standard actions.
        return QAccessibleWidget::interface_cast(type);
    }

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override
    {
        return static_cast<const PictureView*>(widget())->picture().size();
    }
    QPoint imagePosition() const override
    {
        const auto* view = static_cast<const PictureView*>(widget());
        // The offsets tell how far the view is scrolled, so the picture's corner lies that far
        // before the viewport's. With offsets 30 and 10 and a viewport at (100, 200) on screen,
        // the result is (70, 190).
        return view->viewport()->mapToGlobal(QPoint(-view->offsetX(), -view->offsetY()));
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

// Null means "not one of ours" and lets Qt go on to other factories. The casts rest on the class
// name alone, so a renamed widget class needs its string here changed too.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ThumbnailView"))
        return new ThumbnailList(static_cast<ThumbnailView*>(object));
    if (className == QLatin1String("HsvColorBox"))
        return new ColorBoxAccessible(static_cast<HsvColorBox*>(object));
    if (className == QLatin1String("PictureView"))
        return new PictureAccessible(static_cast<PictureView*>(object));
    return nullptr;
}

} // namespace

void install()
{
    // A static local is initialised once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void itemsChanged(QWidget* view)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void selectionChanged(QWidget* view, int index)
{
    // A negative index means there is no picture to report, so no event is sent.
    if (!QAccessible::isActive() || index < 0)
        return;
    QAccessibleEvent selection(view, QAccessible::Selection);
    selection.setChild(index);
    QAccessible::updateAccessibility(&selection);
    // Moving between pictures does not change the widget focus, so the newly focused child is
    // announced here. Without the focus in the grid, this would wrongly draw a reader to it.
    if (view->hasFocus()) {
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

void valueChanged(QWidget* box)
{
    if (!QAccessible::isActive())
        return;
    // The cast is unchecked: the widget passed must be an HsvColorBox.
    QAccessibleValueChangeEvent event(box, static_cast<HsvColorBox*>(box)->color().name());
    QAccessible::updateAccessibility(&event);
}

} // namespace AccessibleViews
