/*
 * Adapts the shared picker to stores. The picker base calls ColName, ColCode, DesignListColumns
 * and QueryRows to fill and read the grid, and it opens fBOffice2_Save through CreateDialog for
 * adds and edits. After a save, that dialog calls SyncUpdateOffice2, which writes the dialog's
 * fields into a grid row.
 */
#include "organisation/ui/fboffice2_search.h"

#include "organisation/officelists.h"
#include "organisation/ui/fboffice2_save.h"
#include "organisation/ui/fboffice_fields.h"

#include "common/ui/formlayout.h"
#include "controls/spread/spreadgrid.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace organisation;

fBOffice2_Search::fBOffice2_Search(QWidget *parent)
    : RecordPickerBase(QStringLiteral("fBOffice2_Search"), QStringLiteral("가맹점검색"), parent)
{
    // Wider than the branch picker by its two more columns; the buttons keep
    // to the right edge.
    const int extra = twips::toPixels(12390 - 10230);
    setFixedSize(width() + extra, height());
    pnlTop()->resize(width(), pnlTop()->height());
    pnlList()->resize(width(), pnlList()->height());
    spList()->resize(spList()->width() + extra, spList()->height());
    for (QPushButton *b : {btnQuery(), btnSel(), btnRecAdd(), btnRecEdit(), btnClose()})
        b->move(b->x() + extra, b->y());
}

int fBOffice2_Search::ColName() const
{
    return kStorePickerNameCol;
}

int fBOffice2_Search::ColCode() const
{
    return kStorePickerCodeCol;
}

RecordDialogBase *fBOffice2_Search::CreateDialog()
{
    return new fBOffice2_Save;
}

void fBOffice2_Search::DesignListColumns(spread::SpreadModel *sheet)
{
    DesignColumns(sheet,
                  {QStringLiteral("관리번호"), QStringLiteral("지사명"), QStringLiteral("가맹점명"),
                   QStringLiteral("대표자명"), QStringLiteral("사업자번호"), QStringLiteral("전화번호"),
                   QStringLiteral("메모"), QStringLiteral("code")},
                  {9.75, 11, 12, 9.75, 13, 11, 18, 0});
}

RecordRows fBOffice2_Search::QueryRows(const QString &sTxt, const QString &sWhr)
{
    // sTxt and sWhr go unchanged to StorePickerSql, together with the current login scope.
    return ReadRows(StorePickerSql(sTxt, sWhr, UserLoginScope::current()));
}

void fBOffice2_Search::SyncUpdateOffice2(int eUpdateMode)
{
    RecordDialogBase *dlg = dialog();
    const auto f = [dlg](int i) { return dlg->htField(i)->text(); };
    // Column 2, the branch name, is not listed, so it keeps its text. Column 6 takes telephone
    // field 6, column 7 takes memo field 13, and column 8 takes g_iCode.
    SyncUpdateRow(eUpdateMode,
                  {{1, f(0)}, {3, f(1)}, {4, f(2)}, {5, f(3)}, {6, f(6)}, {7, f(13)}, {8, QString::number(dlg->g_iCode)}});
}
