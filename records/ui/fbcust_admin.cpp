/*
 * Lays out the customer list window on RecordListBase, adds the import button, and supplies the
 * hooks the base calls. Column design, search names, the row query, the reference count and the
 * delete are each passed on to CustomerTable. SyncUpdateCust copies the open dialog's fields into
 * grid cells after a save, so the list shows the change without running the query again.
 */
#include "records/ui/fbcust_admin.h"

#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "controls/spread/spreadgrid.h"
#include "grid/spreadhelpers.h"
#include "records/customercode.h"
#include "records/customertable.h"
#include "records/ui/fbcust_save.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

fBCust_Admin::fBCust_Admin(QWidget *parent) : RecordListBase(QStringLiteral("fBCust_Admin"), QStringLiteral("고객관리"), parent)
{
    lblField()->move(twips::toPixels(90), twips::toPixels(180) - 4);
    cmbSearch()->move(twips::toPixels(990), twips::toPixels(90));
    htField()->move(twips::toPixels(2700), twips::toPixels(90));

    // Between the search text and btnQuery; the resize rule leaves it there.
    m_btnExcelIn = new QPushButton(QStringLiteral("가져오기    "), pnlTop(0));
    m_btnExcelIn->setObjectName(QStringLiteral("btnExcelIn"));
    m_btnExcelIn->setAutoDefault(false);
    QFont bold = m_btnExcelIn->font();
    bold.setBold(true);
    m_btnExcelIn->setFont(bold);
    m_btnExcelIn->setGeometry(twips::toPixels(4725), twips::toPixels(45), twips::toPixels(1125), twips::toPixels(375));
    // The import window is opened by the kind name install registers, not built here.
    connect(m_btnExcelIn, &QPushButton::clicked, this, [] { FormFocus(QStringLiteral("FrmTool_ImpData")); });
}

RecordDialogBase *fBCust_Admin::CreateDialog()
{
    return new fBCust_Save(this);
}

void fBCust_Admin::DesignListColumns(spread::SpreadModel *sheet)
{
    struct Column {
        const char *header;
        double width; // 0: the grid's default
    };
    // The array needs one entry for each column from 1 to kCodeCol, because the loop reads it at c
    // - 1.
    const Column columns[] = {
        {"관리코드", 7.87}, {"ID", 9.75}, {"카드번호", 20.75}, {"성명", 0},     {"약칭", 0},   {"전화번호", 12.58},
        {"HP", 10.00},      {"주소", 16.12}, {"메모", 15.86},   {"포인트", 9.10}, {"코드", 0},
    };
    // The last column, kCodeCol, holds the row key that SyncUpdateRow writes below.
    sheet->setMaxCols(kCodeCol);
    for (int c = 1; c <= kCodeCol; ++c) {
        const Column &col = columns[c - 1];
        sheet->setText(c, 0, QString::fromUtf8(col.header));
        if (col.width > 0)
            sheet->setColWidth(c, col.width);
    }
    // Card numbers are laid out as numbers, so they stand on the right.
    sheet->setTypeHAlign(3, -1, spread::HAlign::Right);
    SetSpreadNumberCell(spList(), kPointCol, 0, true, -1, true, false);
}

QStringList fBCust_Admin::SearchItems() const
{
    return CustomerTable::SearchFields();
}

RecordRows fBCust_Admin::QueryRows(const QString &searchField, const QString &text)
{
    return CustomerTable::ListRows(searchField, text);
}

int fBCust_Admin::ReferenceCount(int iCode)
{
    return CustomerTable::referenceCount(iCode);
}

DeleteOutcome fBCust_Admin::DeleteRecord(int iCode)
{
    return CustomerTable::remove(iCode);
}

void fBCust_Admin::SyncUpdateCust(int eUpdateMode)
{
    RecordDialogBase *dlg = dialog();
    if (!dlg)
        return;
    auto field = [dlg](int index) { return dlg->htField(index)->text(); };
    SyncUpdateRow(eUpdateMode, {{1, field(0)},
                                {3, CardIdShown(CardIdStored(field(1)))},
                                {4, field(2)},
                                {5, field(3)},
                                {6, field(5)},
                                {7, field(4)},
                                {8, field(10) + QLatin1Char(' ') + field(11)},
                                {9, field(13)},
                                {kCodeCol, QString::number(dlg->g_iCode)}});
}
