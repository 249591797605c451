/*
 * User account list on RecordListBase. It builds a ten-column grid, queries through a UserTable
 * scoped to the current login, and turns each row into display cells with ListCells. Reference
 * counting and deletion go through UserTable's static methods. After a save, SyncUpdateUser copies
 * the fBUser_Save dialog's controls back into the grid.
 */
#include "organisation/ui/fbuser_admin.h"

#include "organisation/ui/fbuser_save.h"
#include "organisation/usertable.h"
#include "organisation/officelists.h"
#include "controls/spread/spreadmodel.h"

#include <QComboBox>
#include <QLineEdit>

fBUser_Admin::fBUser_Admin(QWidget *parent)
    : RecordListBase(QStringLiteral("fBUser_Admin"), QStringLiteral("사용자관리"), parent)
{
}

fBUser_Save *fBUser_Admin::userDialog() const
{
    // The static_cast relies on dialog() being the object CreateDialog made, and here that is an
    // fBUser_Save.
    return static_cast<fBUser_Save *>(dialog());
}

RecordDialogBase *fBUser_Admin::CreateDialog()
{
    return new fBUser_Save;
}

void fBUser_Admin::DesignListColumns(spread::SpreadModel *sheet)
{
    struct Column {
        const char *caption;
        double width; // 0: the grid's default
    };
    static const Column columns[] = {{"관리번호", 10},  {"구분", 9.58},   {"지사명", 9.58},   {"가맹점명", 9.58},
                                     {"로그인ID", 0},   {"성명", 0},      {"휴대폰", 10.75}, {"전화번호", 10.75},
                                     {"메모", 41.85},   {"code", 0}};
    // Grid columns are 1-based and row 0 holds the captions, so column c takes columns[c - 1].
    // Column 10, "code", is the one CodeCol names.
    sheet->setMaxCols(static_cast<int>(std::size(columns)));
    for (int c = 1; c <= static_cast<int>(std::size(columns)); ++c) {
        sheet->setText(c, 0, QString::fromUtf8(columns[c - 1].caption));
        if (columns[c - 1].width > 0)
            sheet->setColWidth(c, columns[c - 1].width);
    }
}

QStringList fBUser_Admin::SearchItems() const
{
    return UserTable::SearchFields();
}

RecordRows fBUser_Admin::QueryRows(const QString &searchField, const QString &text)
{
    // The scope is read fresh on each query, so a change of login takes effect at once. A failed
    // read returns rows untouched.
    RecordRows rows = organisation::ReadRows(UserTable(UserLoginScope::current()).listQuery(searchField, text));
    if (rows) {
        for (QStringList &row : *rows)
            row = UserTable::ListCells(std::move(row));
    }
    return rows;
}

int fBUser_Admin::ReferenceCount(int iCode)
{
    return UserTable::referenceCount(iCode);
}

DeleteOutcome fBUser_Admin::DeleteRecord(int iCode)
{
    return UserTable::remove(iCode);
}

void fBUser_Admin::SyncUpdateUser(int eUpdateMode)
{
    // Never the password field.
    fBUser_Save *d = userDialog();
    // The kind, branch and store columns take the combo boxes' shown text. Columns 6 to 9 take
    // fields 3 to 6, and column 10 takes the code.
    SyncUpdateRow(eUpdateMode, {{1, d->htField(0)->text()},
                                {2, d->cmbBranch()->currentText()},
                                {3, d->cmbOffice()->currentText()},
                                {4, d->cmbOffice2()->currentText()},
                                {5, d->htField(1)->text()},
                                {6, d->htField(3)->text()},
                                {7, d->htField(4)->text()},
                                {8, d->htField(5)->text()},
                                {9, d->htField(6)->text()},
                                {10, QString::number(d->g_iCode)}});
}
