#pragma once

#include <QString>

class QComboBox;

// Fills a combo box with the rows of a code table: "전체" first when bAll,
// then the ";"-separated sExtraItems (item data 0 for both), then each row's
// sField with its `code` as item data, ordered by sOrderBy and code (by code
// alone without sOrderBy). Nothing is selected afterwards. sTable and sField
// are names fixed in the caller's code; any input inside sWhere or sOrderBy
// must have gone through SQLEscape. A failed query leaves the fixed items
// and gives false (its box has been shown): the list is not the table's.
bool FillCombo(QComboBox *cmb, const QString &sTable, const QString &sField, bool bAll = false,
               const QString &sWhere = QString(), const QString &sOrderBy = QString(),
               const QString &sExtraItems = QString());
