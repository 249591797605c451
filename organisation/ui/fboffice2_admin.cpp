/*
 * Adapts the shared record list to stores. The list base calls these overrides to design the grid,
 * find the code column, build the search and query, count references and delete, and it opens
 * fBOffice2_Save through CreateDialog for editing. After a save, that dialog calls
 * SyncUpdateOffice2 back, which copies the dialog's fields into a grid row. The login is read only
 * once, in the constructor, to decide whether adding and deleting stay enabled.
 */
#include "organisation/ui/fboffice2_admin.h"

#include "organisation/officelists.h"
#include "organisation/officereferences.h"
#include "organisation/ui/fboffice2_save.h"
#include "organisation/ui/fboffice_fields.h"

#include "common/appstate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace organisation;

fBOffice2_Admin::fBOffice2_Admin(QWidget *parent)
    : RecordListBase(QStringLiteral("fBOffice2_Admin"), QStringLiteral("가맹점관리"), parent)
{
    // A store login keeps its one store: no adding, no deleting (F2 and F4
    // follow the buttons).
    const bool storeLogin = g_iOfficeCode != 1;
    // Any office code other than 1 disables both buttons.
    btnRecAdd()->setEnabled(!storeLogin);
    btnRecDel()->setEnabled(!storeLogin);
}

RecordDialogBase *fBOffice2_Admin::CreateDialog()
{
    return new fBOffice2_Save;
}

void fBOffice2_Admin::DesignListColumns(spread::SpreadModel *sheet)
{
    DesignColumns(sheet,
                  {QStringLiteral("관리번호"), QStringLiteral("담당지사"), QStringLiteral("가맹점명"),
                   QStringLiteral("대표자명"), QStringLiteral("사업자번호"), QStringLiteral("업태"),
                   QStringLiteral("종목"), QStringLiteral("전화번호"), QStringLiteral("주소"), QStringLiteral("메모"),
                   QStringLiteral("code")},
                  {9.75, 9.75, 9.75, 9.75, 14.33, 13.5, 11.58, 9.58, 15, 15, 0});
}

int fBOffice2_Admin::CodeCol() const
{
    // This must name the grid column that DesignListColumns headed "code", because that column
    // holds the record's code.
    return kStoreListCodeCol;
}

QStringList fBOffice2_Admin::SearchItems() const
{
    return SearchCaptions(StoreSearchItems());
}

RecordRows fBOffice2_Admin::QueryRows(const QString &searchField, const QString &text)
{
    // The login scope goes into StoreListSql together with the search field and text, so the rows
    // depend on who is logged in.
    return ReadRows(StoreListSql(searchField, text, UserLoginScope::current()));
}

int fBOffice2_Admin::ReferenceCount(int iCode)
{
    // Counts the rows that point at this store code, over each reference in StoreReferences.
    return CountReferences(StoreReferences(), iCode);
}

DeleteOutcome fBOffice2_Admin::DeleteRecord(int iCode)
{
    return DeleteStore(iCode);
}

void fBOffice2_Admin::SyncUpdateOffice2(int eUpdateMode)
{
    // The cast relies on CreateDialog, which returns an fBOffice2_Save; it is needed for
    // cmbOffice, which the base dialog lacks.
    auto *dlg = static_cast<fBOffice2_Save *>(dialog());
    const auto f = [dlg](int i) { return dlg->htField(i)->text(); };
    // Each pair is a grid column and its new text. Column 2 takes the branch as the combo shows
    // it. Column 9 joins address fields 11 and 12 with one space, so "Main St" and "12" give "Main
    // St 12". Column 11 takes g_iCode, which SaveOfficeRecord sets after an insert.
    SyncUpdateRow(eUpdateMode, {{1, f(0)},
                                {2, dlg->cmbOffice()->currentText()},
                                {3, f(1)},
                                {4, f(2)},
                                {5, f(3)},
                                {6, f(4)},
                                {7, f(5)},
                                {8, f(6)},
                                {9, f(11) + QLatin1Char(' ') + f(12)},
                                {10, f(13)},
                                {11, QString::number(dlg->g_iCode)}});
}
