#pragma once

#include <QCursor>
#include <QHash>

// The screen's cursor table: custom cursors registered once by number and referred to by
// number afterwards. Number 0, and any number never registered, is the default arrow.
class CursorTable
{
public:
    void registerCursor(int number, const QCursor& cursor) { m_cursors.insert(number, cursor); }
    bool contains(int number) const { return m_cursors.contains(number); }
    QCursor cursor(int number) const { return m_cursors.value(number, QCursor(Qt::ArrowCursor)); }

private:
    QHash<int, QCursor> m_cursors;
};
