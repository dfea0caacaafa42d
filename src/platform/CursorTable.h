#pragma once

#include <QCursor>
#include <QHash>

#include <functional>

// The screen's cursor table: custom cursors registered once by number and referred to by
// number afterwards. Number 0, and any number never registered, is the default arrow. A cursor
// may be registered as the function that draws it, called when the cursor is first asked for,
// so that a window's cursors cost nothing until they are used.
class CursorTable
{
public:
    using Maker = std::function<QCursor()>;

    void registerCursor(int number, const QCursor& cursor)
    {
        m_makers.remove(number);
        m_cursors.insert(number, cursor);
    }
    void registerCursor(int number, const Maker& maker)
    {
        m_cursors.remove(number);
        m_makers.insert(number, maker);
    }
    bool contains(int number) const
    {
        return m_cursors.contains(number) || m_makers.contains(number);
    }
    QCursor cursor(int number) const
    {
        if (const auto maker = m_makers.find(number); maker != m_makers.end()) {
            m_cursors.insert(number, (*maker)());
            m_makers.erase(maker);
        }
        return m_cursors.value(number, QCursor(Qt::ArrowCursor));
    }

private:
    mutable QHash<int, QCursor> m_cursors;
    mutable QHash<int, Maker> m_makers;
};
