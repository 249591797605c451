/*
 * Adapts the shared record list to branches. The grid design, code column, search captions, query,
 * reference count and delete each hand off to a branch function, and fBOffice_Save edits a row.
 * Unlike the store list, it reads no login: the query gets no scope, and Add and Delete stay as
 * the base leaves them. After a save, the dialog calls SyncUpdateOffice back to copy its fields
 * into a grid row.
 */
#include "organisation/ui/fboffice_admin.h"

#include "organisation/officelists.h"
#include "organisation/officereferences.h"
#include "organisation/ui/fboffice_fields.h"
#include "organisation/ui/fboffice_save.h"

#include <QLineEdit>

using namespace organisation;

fBOffice_Admin::fBOffice_Admin(QWidget *parent)
    : RecordListBase(QStringLiteral("fBOffice_Admin"), QStringLiteral("지점관리"), parent)
{
}

RecordDialogBase *fBOffice_Admin::CreateDialog()
{
    return new fBOffice_Save;
}

void fBOffice_Admin::DesignListColumns(spread::SpreadModel *sheet)
{
    DesignColumns(sheet,
                  {QStringLiteral("관리코드"), QStringLiteral("지사명"), QStringLiteral("대표자명"),
                   QStringLiteral("사업자등록번호"), QStringLiteral("전화번호"), QStringLiteral("팩스"),
                   QStringLiteral("핸드폰"), QStringLiteral("주소"), QStringLiteral("메모"), QStringLiteral("code")},
                  {11.75, 9.75, 9.75, 13.5, 10.5, 10.5, 10.5, 19.75, 22.25, 0});
}

int fBOffice_Admin::CodeCol() const
{
    // This must name the grid column that DesignListColumns headed "code".
    return kBranchListCodeCol;
}

QStringList fBOffice_Admin::SearchItems() const
{
    return SearchCaptions(BranchSearchItems());
}

RecordRows fBOffice_Admin::QueryRows(const QString &searchField, const QString &text)
{
    // No login scope is passed, so every login gets the same rows for the same search.
    return ReadRows(BranchListSql(searchField, text));
}

int fBOffice_Admin::ReferenceCount(int iCode)
{
    // Counts the rows that point at this branch code, over each reference in BranchReferences.
    return CountReferences(BranchReferences(), iCode);
}

DeleteOutcome fBOffice_Admin::DeleteRecord(int iCode)
{
    return DeleteBranch(iCode);
}

void fBOffice_Admin::SyncUpdateOffice(int eUpdateMode)
{
    RecordDialogBase *dlg = dialog();
    const auto f = [dlg](int i) { return dlg->htField(i)->text(); };
    // The branch dialog numbers its fields apart from the store dialog, so the address here joins
    // fields 8 and 9 with a space, and the memo is field 10. Column 10 takes g_iCode.
    SyncUpdateRow(eUpdateMode, {{1, f(0)},
                                {2, f(1)},
                                {3, f(2)},
                                {4, f(3)},
                                {5, f(4)},
                                {6, f(5)},
                                {7, f(6)},
                                {8, f(8) + QLatin1Char(' ') + f(9)},
                                {9, f(10)},
                                {10, QString::number(dlg->g_iCode)}});
}
