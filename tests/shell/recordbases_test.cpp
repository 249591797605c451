/*
 * Defines the small record windows over t_widget and the fixture they run under. WidgetDialog
 * shows one row in its fields and saves them back, inserting or updating by mode; g_iCode holds
 * the code of the row in hand. WidgetList and WidgetPicker read rows for their grids and push the
 * dialog's saved fields into a row. The fixture builds the tables and a placeholder row with code
 * 1, which every query leaves out, then opens the connection and points the user data folder at a
 * temporary one.
 */
#include "recordbases_test.h"

#include "common/popupnote.h"
#include "controls/spread/spreadgrid.h"
#include "platform/settingsstore.h"
#include "support/noticetexts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace recordbases {

WidgetDialog::WidgetDialog(QWidget *parent)
    : RecordDialogBase({QStringLiteral("fBWidget_Save"),
                        QStringLiteral("위젯등록"),
                        QStringLiteral("t_widget"),
                        QStringLiteral("fBWidget_Admin"),
                        "SyncUpdateWidget",
                        {{QStringLiteral("fBWidget_Admin"), false},
                         {QStringLiteral("fSWidgetUser"), false},
                         {QStringLiteral("fBWidget_Search"), true}},
                        1},
                       parent)
{
    // Each field sits 28 pixels below the one before, starting at 10. After four fields top is
    // 122, so the buttons go at 132 and the window is 172 high.
    int top = 10;
    // Of the four fields at indexes 0, 1, 2 and 5, only the price field at index 2 is made with
    // type 1.
    for (const auto &[index, type] : {std::pair{0, 0}, {1, 0}, {2, 1}, {5, 0}}) {
        QLineEdit *f = makeField(index, type);
        f->setGeometry(120, top, 200, 22);
        top += 28;
    }
    chkAuto()->move(330, 10);
    chkCun()->move(10, top + 10);
    btnSave()->move(200, top + 10);
    btnClose()->move(290, top + 10);
    body()->setGeometry(0, 0, 420, top + 50);
    resize(420, top + 50);
}

void WidgetDialog::DispRec(int iCode)
{
    // Counted so a test can see how often the base asked for a row to be shown.
    ++dispRecCalls;
    RecordsetPtr rs;
    const int rows = OpenRecordset(rs, QStringLiteral("SELECT * FROM t_widget WHERE code = ") + QString::number(iCode));
    // A failed read (negative) is reported. Like an empty result, it then leaves the fields as
    // they were; the recordset is still closed and focus still set.
    if (rows < 0)
        readFailed();
    if (rows > 0) {
        htField(0)->setText(rs->Fields(QStringLiteral("mcode")));
        htField(1)->setText(rs->Fields(QStringLiteral("mname")));
        htField(2)->setText(rs->Fields(QStringLiteral("price")));
        htField(5)->setText(rs->Fields(QStringLiteral("bigo")));
        // SaveRec's update and the sync into list rows rely on g_iCode naming the row shown.
        g_iCode = rs->Fields(QStringLiteral("code")).toInt();
    }
    CloseRS(rs);
    focusFirstField();
}

bool WidgetDialog::SaveRec()
{
    // In mode 1 (insert) with the auto box checked, the code field is replaced by the next mcode,
    // g_iCodeLen characters long (6 under the fixture).
    if (mode() == 1 && chkAuto()->isChecked())
        htField(0)->setText(GetNextCode(QStringLiteral("t_widget"), QStringLiteral("mcode"), g_iCodeLen));
    const QString values = QStringLiteral("mcode = '%1', mname = '%2', price = %3, bigo = '%4'")
                               .arg(SQLEscape(htField(0)->text()), SQLEscape(htField(1)->text()))
                               .arg(htField(2)->text().toDouble())
                               .arg(SQLEscape(htField(5)->text()));
    if (mode() == 1) {
        if (ExecSQL(QStringLiteral("INSERT INTO t_widget SET ") + values) <= 0)
            return false;
        // After an insert, g_iCode takes the new row's id so the sync and later updates use it.
        g_iCode = GetInsertID();
        return true;
    }
    // The update counts as saved only when ExecSQL reports more than zero rows.
    return ExecSQL(QStringLiteral("UPDATE t_widget SET ") + values + QStringLiteral(" WHERE code = ")
                   + QString::number(g_iCode))
           > 0;
}

QList<RecordDialogBase::RequiredField> WidgetDialog::requiredFields()
{
    // Only the name field is required, paired with the caption used for it.
    return {{htField(1), QStringLiteral("품명")}};
}

WidgetList::WidgetList(QWidget *parent) : RecordListBase(QStringLiteral("fBWidget_Admin"), QStringLiteral("위젯관리"), parent)
{
}

void WidgetList::SyncUpdateWidget(int eUpdateMode)
{
    WidgetDialog *d = widgetDialog();
    // Columns 1 to 4 follow the list's headings, with the code in column 4 to match CodeCol.
    SyncUpdateRow(eUpdateMode, {{1, d->htField(0)->text()},
                                {2, d->htField(1)->text()},
                                {3, d->htField(2)->text()},
                                {4, QString::number(d->g_iCode)}});
}

void WidgetList::DesignListColumns(spread::SpreadModel *sheet)
{
    sheet->setMaxCols(4);
    const QStringList heads{QStringLiteral("관리번호"), QStringLiteral("품명"), QStringLiteral("가격"),
                            QStringLiteral("code")};
    // Headings go in row 0 and columns count from 1, so heads[c - 1] fills column c.
    for (int c = 1; c <= heads.size(); ++c)
        sheet->setText(c, 0, heads[c - 1]);
}

QStringList WidgetList::SearchItems() const
{
    return {QStringLiteral("전체"), QStringLiteral("관리번호"), QStringLiteral("품명")};
}

RecordRows WidgetList::QueryRows(const QString &searchField, const QString &text)
{
    ++queries;
    // Code 1 is the fixture's placeholder row, left out of every list.
    QString sql = QStringLiteral("SELECT mcode, mname, price, code FROM t_widget WHERE code <> 1");
    const QString like = QStringLiteral(" LIKE '%") + SQLEscape(text) + QStringLiteral("%'");
    // Empty text adds no filter. Besides the two named fields, any other item, such as the first
    // one, matches the text in either column.
    if (!text.isEmpty()) {
        if (searchField == QStringLiteral("관리번호"))
            sql += QStringLiteral(" AND mcode") + like;
        else if (searchField == QStringLiteral("품명"))
            sql += QStringLiteral(" AND mname") + like;
        else
            sql += QStringLiteral(" AND (mcode") + like + QStringLiteral(" OR mname") + like + QStringLiteral(")");
    }
    sql += QStringLiteral(" ORDER BY mcode");
    std::vector<QStringList> rows;
    RecordsetPtr rs;
    const int count = OpenRecordset(rs, sql);
    // A failed read gives nullopt, so the base can tell it from an empty list.
    if (count < 0)
        return std::nullopt;
    if (count > 0) {
        while (!rs->Eof()) {
            rows.push_back({rs->Fields(0), rs->Fields(1), rs->Fields(2),
                            rs->Fields(3)});
            rs->MoveNext();
        }
    }
    CloseRS(rs);
    return rows;
}

int WidgetList::ReferenceCount(int iCode)
{
    // Counts the rows in referenceTable whose c_widget is this code.
    return RecCount(referenceTable, QStringLiteral("c_widget = ") + QString::number(iCode));
}

DeleteOutcome WidgetList::DeleteRecord(int iCode)
{
    return DeleteUnlessReferenced(QStringLiteral("t_widget"), QStringLiteral("code"), iCode,
                                  {{referenceTable, QStringLiteral("c_widget")}});
}

WidgetPicker::WidgetPicker(QWidget *parent)
    : RecordPickerBase(QStringLiteral("fBWidget_Search"), QStringLiteral("위젯검색"), parent)
{
}

void WidgetPicker::SyncUpdateWidget(int eUpdateMode)
{
    WidgetDialog *d = widgetDialog();
    SyncUpdateRow(eUpdateMode, {{1, d->htField(0)->text()},
                                {2, d->htField(1)->text()},
                                {3, d->htField(2)->text()},
                                {4, QString::number(d->g_iCode)}});
}

void WidgetPicker::DesignListColumns(spread::SpreadModel *sheet)
{
    // Only the column count is set; the picker gives its columns no headings here.
    sheet->setMaxCols(4);
}

RecordRows WidgetPicker::QueryRows(const QString &sTxt, const QString &)
{
    std::vector<QStringList> rows;
    RecordsetPtr rs;
    // The picker matches the name exactly, not with LIKE, and ignores its second argument.
    const int count = OpenRecordset(rs, QStringLiteral("SELECT mcode, mname, price, code FROM t_widget WHERE code <> 1 "
                                                       "AND mname = '")
                                            + SQLEscape(sTxt) + QStringLiteral("' ORDER BY mcode"));
    if (count < 0)
        return std::nullopt;
    if (count > 0) {
        while (!rs->Eof()) {
            rows.push_back({rs->Fields(0), rs->Fields(1), rs->Fields(2),
                            rs->Fields(3)});
            rs->MoveNext();
        }
    }
    CloseRS(rs);
    return rows;
}

void RecordBaseTest::SetUp()
{
    VDZ_REQUIRE_DB(db);
    // The table is created as euckr, so the Korean names the windows write can be stored.
    ASSERT_TRUE(db.exec("CREATE TABLE t_widget (code INT AUTO_INCREMENT PRIMARY KEY, mcode VARCHAR(20) NOT NULL "
                        "DEFAULT '', mname VARCHAR(30) NOT NULL DEFAULT '', price DOUBLE NOT NULL DEFAULT 0, "
                        "bigo VARCHAR(200) NOT NULL DEFAULT '') DEFAULT CHARSET=euckr"));
    ASSERT_TRUE(db.exec("CREATE TABLE t_widgetuse (id INT AUTO_INCREMENT PRIMARY KEY, c_widget INT NOT NULL)"));
    // Inserted first, so the widgets a test adds get codes from 2 up.
    ASSERT_TRUE(db.exec("INSERT INTO t_widget (code, mcode, mname) VALUES (1, '', '')"));
    ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                       false, TestDatabase::port()));
    // Saved for TearDown, which restores it only when it was set. If SetUp stopped at an earlier
    // assert, previousData is still null and the folder is left alone.
    previousData = platform::paths::userDataFolder();
    platform::paths::setUserDataFolder(dataFolder.path());
    g_sAppTitle = QStringLiteral("FennaroVadidezu");
    g_iCodeLen = 6;
    g_sSelName.clear();
    g_iSelCode = 0;
    ResetPopupNoteState();
    // The notice program is marked present so the notices a window starts can be read back through
    // notices().
    launches->present.insert(NoticeProgramPath());
}

void RecordBaseTest::TearDown()
{
    DBClose();
    if (!previousData.isNull())
        platform::paths::setUserDataFolder(previousData);
}

int RecordBaseTest::addWidget(const QByteArray &mcode, const QByteArray &name, int price)
{
    EXPECT_TRUE(db.exec("INSERT INTO t_widget (mcode, mname, price) VALUES ('" + mcode + "', '" + name + "', "
                        + QByteArray::number(price) + ")"));
    // The new widget's code is read as the largest code, the value auto-increment just gave.
    return db.value("SELECT MAX(code) FROM t_widget").toInt();
}

QStringList RecordBaseTest::notices()
{
    return startedNoticeTexts(*launches);
}

QString RecordBaseTest::setting(const QString &key) const
{
    // "(none)" comes back for a key never written, so a test can tell a missing key from an empty
    // one.
    return platform::settings::get(g_sAppTitle, QStringLiteral("Config"), key, QStringLiteral("(none)"));
}

} // namespace recordbases
