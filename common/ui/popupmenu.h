#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The context menus built from a list of item texts: two digits of command
// id, then the caption; "-" is a separator, "X" greys out the next command.
struct PopupLine {
    bool separator = false;
    int id = 0;
    QString caption;
    bool enabled = true;
};

QList<PopupLine> ParsePopupItems(const QStringList &colItems);

// Shows the menu at the mouse pointer; the chosen line's id, 0 when the menu
// was closed without a choice.
int ShowPopupMenu(QWidget *frm, const QStringList &colItems);

// Tests answer the menu instead of a user: the answerer gets the lines and
// returns the id. An empty function restores the real menu.
using PopupMenuAnswerer = std::function<int(const QList<PopupLine> &)>;
void SetPopupMenuAnswerer(PopupMenuAnswerer answerer);
