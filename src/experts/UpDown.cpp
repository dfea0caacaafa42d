#include "UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDown::UpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(tr("Increase"));
    m_down->setAccessibleName(tr("Decrease"));
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setAssociate(QLineEdit* edit)
{
    if (m_edit) {
        m_edit->removeEventFilter(this);
        disconnect(m_edit, nullptr, this, nullptr);
    }
    m_edit = edit;
    if (!m_edit)
        return;
    // Whole numbers only; a few digits more than any range here needs, so that a number typed
    // past the range reaches takeText() and is brought back into it.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,9}")), m_edit));
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &UpDown::takeText);
    writeText(QString::number(m_position));
    setShowsPosition(true);
}

void UpDown::setRange(int minimum, int maximum)
{
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    setPosition(m_position);
}

void UpDown::setPosition(int position)
{
    position = std::clamp(position, m_min, m_max);
    const bool changed = position != m_position;
    m_position = position;
    if (m_edit && m_edit->text() != QString::number(position))
        writeText(QString::number(position));
    setShowsPosition(true);
    if (changed)
        emit positionChanged(m_position);
}

void UpDown::writeText(const QString& text)
{
    if (!m_edit)
        return;
    m_writing = true;
    m_edit->setText(text);
    m_writing = false;
}

void UpDown::setShowsPosition(bool shows)
{
    if (shows == m_showsPosition)
        return;
    m_showsPosition = shows;
    emit showsPositionChanged(shows);
}

void UpDown::step(int direction)
{
    int next = m_position + direction;
    if (next > m_max)
        next = m_wrap ? m_min : m_max;
    else if (next < m_min)
        next = m_wrap ? m_max : m_min;
    setPosition(next);
}

void UpDown::takeText(const QString& text)
{
    if (m_writing)
        return;
    if (text.isEmpty() || (text == QLatin1String("-") && m_min < 0)) {
        // A number is being typed: the box shows none until it is there.
        setShowsPosition(false);
        return;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // Not a number (only a program can put one there): the box shows the position again.
        writeText(QString::number(m_position));
        setShowsPosition(true);
        return;
    }
    const int position = static_cast<int>(std::clamp<qlonglong>(value, m_min, m_max));
    // A number beyond the range shows as the end of the range it would be taken as.
    if (position != value)
        writeText(QString::number(position));
    setShowsPosition(true);
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(m_position);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            step(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
