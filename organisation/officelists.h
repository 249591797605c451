#pragma once

#include "organisation/usertable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the branch and store lists and pickers read, with each login's scope.
// The scopes differ per window on purpose: the store list takes user code 1
// for the administrator, the store picker the login id "ADMIN", and the
// branch windows have no scope at all.
namespace organisation {

// One entry of a list window's search combo and the columns it searches.
struct SearchItem {
    QString caption;
    QStringList columns;
};
// "전체", "지사명", "대표자명", "사업자번호", "전화번호", "메모".
QList<SearchItem> BranchSearchItems();
// "전체", "관리번호", "가맹점명", "대표자명", "사업자번호", "전화번호", "메모";
// every column is the store's own.
QList<SearchItem> StoreSearchItems();

// The captions of the items, in the combo's order.
QStringList SearchCaptions(const QList<SearchItem> &items);

// " AND (c1 LIKE '%text%' OR ...)", or "" for an empty text or no columns.
// The text is escaped; % and _ typed by the user keep their LIKE meaning,
// a backslash matches itself.
QString SearchCondition(const QStringList &columns, const QString &sText);

// The list windows' queries: the grid's columns in order (the address as
// addr1, a blank and addr2), the record code last. sItem is the combo's
// caption; one the window lacks searches nothing.
QString BranchListSql(const QString &sItem, const QString &sText);
QString StoreListSql(const QString &sItem, const QString &sText, const UserLoginScope &scope);

// The pickers' queries, the grid's columns in order, the code last. The
// store picker's sWhr (a condition the calling code writes, never typed
// text) replaces the login scope; the branch picker has neither.
QString StorePickerSql(const QString &sTxt, const QString &sWhr, const UserLoginScope &scope);
QString BranchPickerSql(const QString &sTxt);

// Every row of a query, each as its fields in order; nothing when the query
// failed (its box has been shown).
std::optional<std::vector<QStringList>> ReadRows(const QString &sql);

// Grid columns of the record code and the name.
inline constexpr int kBranchListCodeCol = 10;
inline constexpr int kStoreListCodeCol = 11;
inline constexpr int kBranchPickerNameCol = 2;
inline constexpr int kBranchPickerCodeCol = 7;
inline constexpr int kStorePickerNameCol = 3;
inline constexpr int kStorePickerCodeCol = 8;

} // namespace organisation
