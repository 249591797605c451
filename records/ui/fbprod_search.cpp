/*
 * Backs the product picker: the base picker calls CreateDialog to get a fBProd_Save,
 * DesignListColumns to lay out six columns, and QueryRows to fill them from ProductTable's picker
 * query for the search text. SyncUpdateProd puts a saved dialog's fields into the grid. Columns 2
 * and 6, given by ColName and ColCode, are the name and the code that the picker hands back.
 */
#include "records/ui/fbprod_search.h"

#include "common/appstate.h"
#include "common/values.h"
#include "controls/spread/spreadgrid.h"
#include "database/closers.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"
#include "records/producttable.h"
#include "records/ui/fbprod_save.h"

#include <QLineEdit>

fBProd_Search::fBProd_Search(QWidget *parent)
    : RecordPickerBase(QStringLiteral("fBProd_Search"), QStringLiteral("상품검색"), parent)
{
}

fBProd_Save *fBProd_Search::prodDialog()
{
    return static_cast<fBProd_Save *>(dialog());
}

RecordDialogBase *fBProd_Search::CreateDialog()
{
    return new fBProd_Save;
}

void fBProd_Search::DesignListColumns(spread::SpreadModel *sheet)
{
    struct Column {
        const char16_t *header;
        double width; // 0: the grid's default
    };
    const Column columns[] = {{u"관리번호", 10.25}, {u"상품명", 12.58}, {u"규격", 12.58},
                              {u"판매가", 12.08},   {u"메모", 29.87},   {u"코드", 0}};
    sheet->setMaxCols(static_cast<int>(std::size(columns)));
    for (int c = 1; c <= static_cast<int>(std::size(columns)); ++c) {
        sheet->setText(c, 0, QString::fromUtf16(columns[c - 1].header));
        if (columns[c - 1].width > 0)
            sheet->setColWidth(c, columns[c - 1].width);
    }
    // Column 4 is the price, written as a plain number by QueryRows and SyncUpdateProd.
    SetSpreadNumberCell(spList(), 4, g_iAmountDec, true, -1, true, false);
}

RecordRows fBProd_Search::QueryRows(const QString &sTxt, const QString &)
{
    std::vector<QStringList> rows;
    RecordsetPtr rs;
    // Only the search text reaches the query; the condition argument is ignored.
    const int count = OpenRecordset(rs, ProductTable(g_iOfficeCode).pickerQuery(sTxt));
    // A failed query gives std::nullopt. Zero rows gives an empty list.
    if (count < 0)
        return std::nullopt;
    if (count > 0) {
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            // Fields are read by position: fields 1 to 5 fill columns 1 to 5, and field 0, the
            // code, goes last to match ColCode 6. The price in field 4 is formatted as a plain
            // number, for example 12.5 as "12.5".
            rows.push_back({rs->Value(r, 1), rs->Value(r, 2), rs->Value(r, 3),
                            QString::number(LeadingNumber(rs->Value(r, 4)), 'g', 15), rs->Value(r, 5),
                            rs->Value(r, 0)});
        }
    }
    CloseRS(rs);
    return rows;
}

void fBProd_Search::SyncUpdateProd(int eUpdateMode)
{
    fBProd_Save *dlg = prodDialog();
    if (!dlg)
        return;
    // Same column order as QueryRows, with the code the dialog just saved or showed going into
    // column 6.
    SyncUpdateRow(eUpdateMode, {{1, dlg->htField(0)->text()},
                                {2, dlg->htField(1)->text()},
                                {3, dlg->htField(2)->text()},
                                {4, QString::number(ProductTable::PriceValue(dlg->htField(3)->text()), 'g', 15)},
                                {5, dlg->htField(4)->text()},
                                {6, QString::number(dlg->g_iCode)}});
}
