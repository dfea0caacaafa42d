#include "UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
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
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &UpDown::takeText);
    setPosition(m_position);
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
    if (m_edit) {
        const QString text = QString::number(position);
        if (m_edit->text() != text) {
            m_writing = true;
            m_edit->setText(text);
            m_writing = false;
        }
    }
    if (changed)
        emit positionChanged(m_position);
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
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return; // an empty box or a lone minus sign while typing keeps the position
    const int position = static_cast<int>(std::clamp<qlonglong>(value, m_min, m_max));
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
