/*
 * Branch picker on RecordPickerBase. It names its name and code columns, creates fBOffice_Save for
 * adds and edits, lays out seven list columns and queries BranchPickerSql with the typed text.
 * After the dialog saves, SyncUpdateOffice copies the dialog's fields into grid columns 1 to 7.
 */
#include "organisation/ui/fboffice_search.h"

#include "organisation/officelists.h"
#include "organisation/ui/fboffice_fields.h"
#include "organisation/ui/fboffice_save.h"

#include <QLineEdit>

using namespace organisation;

fBOffice_Search::fBOffice_Search(QWidget *parent)
    : RecordPickerBase(QStringLiteral("fBOffice_Search"), QStringLiteral("지사검색"), parent)
{
}

int fBOffice_Search::ColName() const
{
    return kBranchPickerNameCol;
}

int fBOffice_Search::ColCode() const
{
    return kBranchPickerCodeCol;
}

RecordDialogBase *fBOffice_Search::CreateDialog()
{
    return new fBOffice_Save;
}

void fBOffice_Search::DesignListColumns(spread::SpreadModel *sheet)
{
    DesignColumns(sheet,
                  {QStringLiteral("관리코드"), QStringLiteral("지사명"), QStringLiteral("대표자명"),
                   QStringLiteral("전화번호"), QStringLiteral("핸드폰"), QStringLiteral("메모"), QStringLiteral("code")},
                  {9.75, 12, 9.75, 11, 11, 20, 0});
}

RecordRows fBOffice_Search::QueryRows(const QString &sTxt, const QString &)
{
    return ReadRows(BranchPickerSql(sTxt));
}

void fBOffice_Search::SyncUpdateOffice(int eUpdateMode)
{
    RecordDialogBase *dlg = dialog();
    const auto f = [dlg](int i) { return dlg->htField(i)->text(); };
    // Mapping: column 4 takes the telephone (field 4), column 5 the mobile (field 6) and column 6
    // the memo (field 10). Column 7, given width 0, takes the dialog's g_iCode.
    SyncUpdateRow(eUpdateMode,
                  {{1, f(0)}, {2, f(1)}, {3, f(2)}, {4, f(4)}, {5, f(6)}, {6, f(10)}, {7, QString::number(dlg->g_iCode)}});
}
