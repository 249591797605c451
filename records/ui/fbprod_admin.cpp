/*
 * Backs the product list window: the base list calls CreateDialog to get a fBProd_Save,
 * DesignListColumns to lay out eight columns, and QueryRows to fill them from ProductTable's list
 * query. ReferenceCount and DeleteRecord pass the delete check and the delete itself to
 * ProductTable. SyncUpdateProd copies a saved dialog's fields into a grid row. DesignListColumns,
 * QueryRows, SyncUpdateProd and CodeCol share one column order, so moving a column means changing
 * all four.
 */
#include "records/ui/fbprod_admin.h"

#include "common/appstate.h"
#include "common/values.h"
#include "controls/spread/spreadgrid.h"
#include "database/closers.h"
#include "database/modmysqlfunc.h"
#include "grid/spreadhelpers.h"
#include "records/producttable.h"
#include "records/ui/fbprod_save.h"

#include <QComboBox>
#include <QLineEdit>

fBProd_Admin::fBProd_Admin(QWidget *parent) : RecordListBase(QStringLiteral("fBProd_Admin"), QStringLiteral("상품관리"), parent)
{
}

fBProd_Save *fBProd_Admin::prodDialog() const
{
    // The cast holds because CreateDialog makes nothing but fBProd_Save.
    return static_cast<fBProd_Save *>(dialog());
}

RecordDialogBase *fBProd_Admin::CreateDialog()
{
    return new fBProd_Save;
}

void fBProd_Admin::DesignListColumns(spread::SpreadModel *sheet)
{
    struct Column {
        const char16_t *header;
        double width; // 0: the grid's default
    };
    const Column columns[] = {{u"관리번호", 9.08}, {u"가맹점", 14.08}, {u"상품분류", 13.58}, {u"상품명", 14.08},
                              {u"규격", 14.08},    {u"판매가", 12.08}, {u"메모", 41.25},     {u"code", 0}};
    sheet->setMaxCols(static_cast<int>(std::size(columns)));
    for (int c = 1; c <= static_cast<int>(std::size(columns)); ++c) {
        sheet->setText(c, 0, QString::fromUtf16(columns[c - 1].header));
        if (columns[c - 1].width > 0)
            sheet->setColWidth(c, columns[c - 1].width);
    }
    // Column 6 is the price, which QueryRows and SyncUpdateProd both write as plain numbers.
    SetSpreadNumberCell(spList(), 6, 0, true, -1, true, false);
}

QStringList fBProd_Admin::SearchItems() const
{
    return ProductTable::SearchFields();
}

RecordRows fBProd_Admin::QueryRows(const QString &searchField, const QString &text)
{
    std::vector<QStringList> rows;
    RecordsetPtr rs;
    // A negative count means the query failed and gives std::nullopt. Zero gives an empty list
    // instead.
    const int count = OpenRecordset(rs, ProductTable(g_iOfficeCode).listQuery(searchField, text));
    if (count < 0)
        return std::nullopt;
    if (count > 0) {
        // The grid's columns, by the query's names.
        std::vector<int> fields;
        // Looking fields up by name keeps the grid independent of the query's select order; this
        // list follows the eight headers above.
        for (const char *name : {"mcode", "oname", "pcname", "mname", "norm", "sprice", "bigo", "code"})
            fields.push_back(rs->FieldIndex(QString::fromLatin1(name)));
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            QStringList row;
            for (int field : fields)
                row << rs->Value(r, field);
            // The number cell takes the value; an empty price counts 0.
            row[5] = QString::number(LeadingNumber(row[5]), 'g', 15);
            rows.push_back(std::move(row));
        }
    }
    CloseRS(rs);
    return rows;
}

int fBProd_Admin::ReferenceCount(int iCode)
{
    return ProductTable::saleLineCount(iCode);
}

DeleteOutcome fBProd_Admin::DeleteRecord(int iCode)
{
    return ProductTable::remove(iCode);
}

void fBProd_Admin::SyncUpdateProd(int eUpdateMode)
{
    fBProd_Save *dlg = prodDialog();
    if (!dlg)
        return;
    // Each pair is a grid column and its text. The price is formatted as in QueryRows so new and
    // loaded rows look alike, and column 8 gets the code the dialog just saved or showed.
    SyncUpdateRow(eUpdateMode,
                  {{1, dlg->htField(0)->text()},
                   {2, dlg->cmbOffice()->currentText()},
                   {3, dlg->cmbField(0)->currentText()},
                   {4, dlg->htField(1)->text()},
                   {5, dlg->htField(2)->text()},
                   {6, QString::number(ProductTable::PriceValue(dlg->htField(3)->text()), 'g', 15)},
                   {7, dlg->htField(4)->text()},
                   {8, QString::number(dlg->g_iCode)}});
}
