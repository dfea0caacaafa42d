#pragma once

#include <QListWidget>
#include <QString>

// A list of the files of one folder whose names match a mask, sorted by name. The names are
// shown without their folder; fileName() gives the full path of the selected one. The list is
// read when the folder or the mask changes and again on reload().
class FileListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString& directory);
    // A wildcard such as "*.eff", matched in any letter case.
    QString mask() const { return m_mask; }
    void setMask(const QString& mask);

    // Reads the folder again; afterwards no file is selected.
    void reload();

    // The full path of the selected file, or an empty text when none is selected.
    QString fileName() const;
    // The names shown, in order.
    QStringList fileNames() const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QString m_directory;
    QString m_mask = QStringLiteral("*");
};
