/*
 * Clears a combo box and refills it with fixed leading items followed by the rows of one table,
 * ending with no selection. The SQL is built by joining the given names and clauses as they are.
 */
#include "shell/fillcombo.h"

#include "database/modmysqlfunc.h"

#include <QComboBox>

bool FillCombo(QComboBox *cmb, const QString &sTable, const QString &sField, bool bAll, const QString &sWhere,
               const QString &sOrderBy, const QString &sExtraItems)
{
    cmb->clear();
    // The field comes first and code second, so Fields(0) gives the text and Fields(1) the item
    // data.
    QString sql = QStringLiteral("SELECT ") + sField + QStringLiteral(", code") + QStringLiteral(" FROM ") + sTable;
    if (!sWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + sWhere;
    if (!sOrderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + sOrderBy + QStringLiteral(", code");
    else
        sql += QStringLiteral(" ORDER BY code");

    if (bAll)
        cmb->addItem(QStringLiteral("전체"), 0);
    if (!sExtraItems.isEmpty())
        for (const QString &item : sExtraItems.split(QLatin1Char(';')))
            cmb->addItem(item, 0);

    RecordsetPtr rs;
    const int rows = OpenRecordset(rs, sql);
    // Zero rows adds nothing but still returns true; only a negative count reports a failure.
    if (rows > 0) {
        for (; !rs->Eof(); rs->MoveNext())
            cmb->addItem(rs->Fields(0), rs->Fields(1).toInt());
    }
    // A combo box selects the first item it is given; the windows start with none.
    cmb->setCurrentIndex(-1);
    CloseRS(rs);
    return rows >= 0;
}
