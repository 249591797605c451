#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The main window's menu tree, toolbar and role rules as plain tables, so
// the window only builds what these say and tests read them without it.
namespace mainmenu {

enum class EntryKind { Menu, Item, Separator, EndMenu };

// One line of the tree in order: a Menu opens a (sub)menu that an EndMenu
// closes; top-level items with a command are Items at depth 0.
struct Entry {
    EntryKind kind;
    QString name;       // control name, e.g. "mnuBase_Office"
    QString caption;
    QString windowKind; // the window the item opens, if it opens one
    bool visible = true;
    bool checked = false; // a checkable item shown with its mark
};

const QList<Entry> &Tree();

struct ToolButton {
    int index;          // 1-based
    bool separator;
    QString caption;
    QString key;
};
const QList<ToolButton> &Toolbar();
// The window a toolbar button opens, by index; empty for the others.
QString ToolbarWindowKind(int index);

enum class UserRole { Administrator, BranchUser, StoreUser };
// The administrator is user 1; a user of store 1 (no store) is a branch user.
UserRole RoleOf(int iUserCode, int iOfficeCode);

// What ApplyUserRights hides for a role, starting from everything shown.
struct RoleRights {
    QSet<QString> hiddenItems;
    QSet<QString> hiddenButtons; // by key
};
RoleRights RightsFor(UserRole role);
// The items and button keys that ApplyUserRights shows first.
const QSet<QString> &RoleItems();
const QSet<QString> &RoleButtons();

// The support notice of the help menu.
QString SupportNotice();

} // namespace mainmenu
