/*
 * Customer picker on RecordPickerBase, with seven columns. Its rows come from
 * CustomerTable::PickerRows for the typed text, and fBCust_Save serves for adding or editing from
 * the picker. SyncUpdateCust writes the dialog's fields into the picker's grid after a save.
 */
#include "records/ui/fbcust_search.h"

#include "controls/spread/spreadmodel.h"
#include "database/modmysqlfunc.h"
#include "records/customertable.h"
#include "records/ui/fbcust_save.h"

#include <QLineEdit>

fBCust_Search::fBCust_Search(QWidget *parent)
    : RecordPickerBase(QStringLiteral("fBCust_Search"), QStringLiteral("고객검색"), parent)
{
}

RecordDialogBase *fBCust_Search::CreateDialog()
{
    return new fBCust_Save(this);
}

void fBCust_Search::DesignListColumns(spread::SpreadModel *sheet)
{
    const char *headers[] = {"관리코드", "카드번호", "성명", "약칭", "전화번호", "주소", "code"};
    const double widths[] = {8.58, 17.50, 7.12, 7.12, 12.08, 24.87};
    // Column 7 holds the customer's key and keeps the grid's default width.
    sheet->setMaxCols(7);
    for (int c = 1; c <= 7; ++c) {
        sheet->setText(c, 0, QString::fromUtf8(headers[c - 1]));
        if (c <= 6)
            sheet->setColWidth(c, widths[c - 1]);
    }
}

RecordRows fBCust_Search::QueryRows(const QString &sTxt, const QString &)
{
    // The caller's condition is accepted and not used: every customer serves
    // every store. No rows from a read that failed are no answer.
    std::vector<QStringList> rows = CustomerTable::PickerRows(sTxt);
    // An empty list is also the answer when nothing matches; LastReadFailed tells the two apart,
    // and nullopt reports the failure to the base.
    if (rows.empty() && LastReadFailed())
        return std::nullopt;
    return rows;
}

void fBCust_Search::SyncUpdateCust(int eUpdateMode)
{
    RecordDialogBase *dlg = dialog();
    if (!dlg)
        return;
    auto field = [dlg](int index) { return dlg->htField(index)->text(); };
    // The key goes to ColCode() rather than a fixed column, so it follows the base's code column.
    SyncUpdateRow(eUpdateMode, {{1, field(0)},
                                {2, field(1)},
                                {3, field(2)},
                                {4, field(3)},
                                {5, field(5)},
                                {6, field(10) + QLatin1Char(' ') + field(11)},
                                {ColCode(), QString::number(dlg->g_iCode)}});
}
