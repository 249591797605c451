/*
 * Turns a list of item texts into menu lines and shows them as a context menu, giving back the
 * chosen line's id. ParsePopupItems does the parsing. ShowPopupMenu then either passes the parsed
 * lines to an installed answerer or builds a QMenu from them, so the answerer and the real menu
 * see the same lines.
 */
#include "common/ui/popupmenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {

// One answerer per process, created on first use. It stays empty until SetPopupMenuAnswerer sets
// it, so by default the real menu shows.
PopupMenuAnswerer &answerer()
{
    static PopupMenuAnswerer a;
    return a;
}

// The id the first two characters spell, read as the runtime reads a number:
// leading blanks, a sign, digits; 0 when they spell none.
int commandId(const QString &item)
{
    // Only the first two characters count, so " 5Save" gives 5, "-3x" gives -3 and "ab" gives 0.
    const QString head = item.left(2).trimmed();
    int i = 0;
    bool negative = false;
    if (i < head.size() && (head[i] == QLatin1Char('-') || head[i] == QLatin1Char('+')))
        negative = head[i++] == QLatin1Char('-');
    int value = 0;
    // The check for unicode() < 128 keeps digits of other scripts out, because isDigit accepts
    // them as well.
    while (i < head.size() && head[i].isDigit() && head[i].unicode() < 128)
        value = value * 10 + head[i++].digitValue();
    return negative ? -value : value;
}

} // namespace

QList<PopupLine> ParsePopupItems(const QStringList &colItems)
{
    QList<PopupLine> lines;
    bool grey = false;
    for (const QString &item : colItems) {
        if (item == QLatin1String("-")) {
            PopupLine line;
            line.separator = true;
            lines.append(line);
        } else if (item == QLatin1String("X")) {
            // The flag greys only the next command. A separator in between does not use it up, so
            // {"X", "-", "05Go"} gives a separator and then a disabled "Go".
            grey = true;
        } else {
            PopupLine line;
            line.id = commandId(item);
            line.caption = item.mid(2);
            line.enabled = !grey;
            grey = false;
            lines.append(line);
        }
    }
    return lines;
}

int ShowPopupMenu(QWidget *frm, const QStringList &colItems)
{
    const QList<PopupLine> lines = ParsePopupItems(colItems);
    if (answerer())
        return answerer()(lines);
    QMenu menu(frm);
    for (const PopupLine &line : lines) {
        if (line.separator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(line.caption);
        action->setData(line.id);
        action->setEnabled(line.enabled);
    }
    QAction *chosen = menu.exec(QCursor::pos());
    // The id travels in the action's data. A menu closed without a choice gives no action, and so
    // 0.
    return chosen ? chosen->data().toInt() : 0;
}

void SetPopupMenuAnswerer(PopupMenuAnswerer a)
{
    answerer() = std::move(a);
}
