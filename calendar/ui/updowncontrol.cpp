/*
 * A focusable widget of two stacked arrow tool buttons that passes on their clicks as upClicked
 * and downClicked. The buttons take no focus, so the widget keeps it, and its Up and Down keys
 * emit the same signals.
 */
#include "calendar/ui/updowncontrol.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

UpDownControl::UpDownControl(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Holding a button down repeats its clicked signal, so one press can step many times.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, &UpDownControl::upClicked);
    connect(m_down, &QToolButton::clicked, this, &UpDownControl::downClicked);
}

void UpDownControl::keyPressEvent(QKeyEvent *event)
{
    // Other keys go on to QWidget, so Tab still moves the focus.
    if (event->key() == Qt::Key_Up)
        emit upClicked();
    else if (event->key() == Qt::Key_Down)
        emit downClicked();
    else
        QWidget::keyPressEvent(event);
}
