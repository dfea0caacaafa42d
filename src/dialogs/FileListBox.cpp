#include "FileListBox.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QSignalBlocker>

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void FileListBox::setDirectory(const QString& directory)
{
    m_directory = directory;
    reload();
}

void FileListBox::setMask(const QString& mask)
{
    m_mask = mask;
    reload();
}

void FileListBox::reload()
{
    QStringList names;
    if (!m_directory.isEmpty()) {
        // Hidden files stay out of the list, as they do in the desktop's own file lists.
        names = QDir(m_directory)
                    .entryList(QStringList{m_mask}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
    // Refilling is not a choice of the user: no selection signals.
    const QSignalBlocker blocker(this);
    clear();
    addItems(names);
    setCurrentRow(-1);
    clearSelection();
}

QString FileListBox::fileName() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty() || m_directory.isEmpty())
        return QString();
    return QDir(m_directory).filePath(selected.first()->text());
}

QStringList FileListBox::fileNames() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i) {
        names << item(i)->text();
    }
    return names;
}

void FileListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // Taking the focus makes the first row current; unselected, it would look chosen while
    // nothing is, and the down arrow would pass it by. The rows stay as the user left them.
    if (selectedItems().isEmpty() && currentRow() >= 0) {
        const QSignalBlocker blocker(this);
        selectionModel()->clearCurrentIndex();
    }
}
