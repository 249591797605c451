/*
 * Keeps a work window's outer rectangle: placement at a given size, the frame read after the
 * layout file, and a save on close only when that frame has changed. Inside an MDI area the
 * sub-window's geometry is used, else the window's own.
 */
#include "shell/ui/workwindowframe.h"

#include "common/ui/formlayout.h"
#include "grid/formini.h"

#include <QMdiSubWindow>
#include <QWidget>

QSize WorkWindowFrame::standardSize()
{
    return QSize(twips::toPixels(15300), twips::toPixels(9195));
}

QRect WorkWindowFrame::rect() const
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_window->parentWidget()))
        return sub->geometry();
    return m_window->geometry();
}

void WorkWindowFrame::place(QSize size)
{
    // Set first, so saveIfChanged only ever writes for a frame that was placed.
    m_placed = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_window->parentWidget()))
        sub->setGeometry(QRect(QPoint(0, 0), size));
    else // shown alone, it keeps its position
        m_window->setGeometry(QRect(m_window->pos(), size));
}

void WorkWindowFrame::loadLayout()
{
    LoadFormIni(m_window);
    // Taken after LoadFormIni, so the stored layout itself does not count as a change.
    m_remembered = rect();
}

void WorkWindowFrame::saveIfChanged() const
{
    // The layout is written only when the frame was placed and differs from the remembered one.
    if (m_placed && rect() != m_remembered)
        SaveFormIni(m_window);
}
