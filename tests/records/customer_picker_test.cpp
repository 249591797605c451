/*
 * Tests the search of kind 0, in which SearchOrRegister takes typed text and returns a customer
 * name while filling the code and found flags passed by reference. The whenModal callbacks drive
 * the picker and the save dialog that records::install() registers. The tests cover five paths:
 * one match returned with no window, several matches picked in the picker, an unknown number
 * quick-added as the general customer, a registration that is refused or fails, and a customer
 * added through the picker's own button. Each test puts back whatever kind 0 held before it.
 */
#include "records/install.h"
#include "records/ui/fbcust_save.h"
#include "records/ui/fbcust_search.h"

#include "common/encodings.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/sqllog.h"
#include "platform/settingsstore.h"
#include "shell/searchorregister.h"

#include "customertestsupport.h"

#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

// The generic search of kind 0 over the customer picker and dialog that
// records::install() registers.
class CustomerSearchTest : public CustomerDbTest {
protected:
    // The base SetUp runs first, so the database, the recorders and the user's codes are ready
    // before install registers windows that use them.
    void SetUp() override
    {
        CustomerDbTest::SetUp();
        // Clears kind 0 and keeps what it held, so TearDown can restore it and no other test sees
        // this fixture's windows.
        m_previous = RegisterSearchKind(0, {});
        records::install();
    }
    void TearDown() override
    {
        // Restored before the base TearDown closes the connection, in the reverse order of SetUp.
        RegisterSearchKind(0, std::move(m_previous));
        CustomerDbTest::TearDown();
    }
    // code and found are outputs. The empty QString fills the parameter between found and
    // quickAdd.
    QString run(const QString &text, bool quickAdd, int &code, bool &found)
    {
        return SearchOrRegister(0, text, code, found, QString(), quickAdd);
    }

private:
    SearchKindWindows m_previous;
};

// The typed digits carry no dashes but still match the stored '010-1234-5678', so the search must
// compare phone digits in their laid-out form.
TEST_F(CustomerSearchTest, OneMatchIsReturnedWithoutShowingThePicker)
{
    const int kim = addCustomer("mcode, name, hp", "'A', 'kim', '010-1234-5678'");
    int code = 0;
    bool found = false;
    EXPECT_EQ(run("01012345678", false, code, found), QStringLiteral("kim"));
    EXPECT_EQ(code, kim);
    EXPECT_TRUE(found);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(CustomerSearchTest, SeveralMatchesArePickedInThePicker)
{
    addCustomer("mcode, name, tel1", "'B', 'kim', '02-1'");
    // Inserted second but given mcode 'A', so it is listed first and is the one picked at row 1.
    const int second = addCustomer("mcode, name, tel1", "'A', 'kim', '02-2'");
    QStringList shownCodes;
    whenModal<fBCust_Search>([&shownCodes](fBCust_Search *p) {
        spread::SpreadModel *m = p->spList()->sheet();
        // Rows are 1-based up to maxRows, and column 1 holds the mcode; the list gathered here
        // shows the order.
        for (int r = 1; r <= m->maxRows(); ++r)
            shownCodes << m->text(1, r);
        EXPECT_EQ(p->windowTitle(), q("고객검색"));
        p->spList()->setActiveCell(1, 1);
        p->btnSel()->click();
    });
    int code = 0;
    // Starts true so the test proves that a pick from the picker sets found back to false.
    bool found = true;
    EXPECT_EQ(run("kim", false, code, found), QStringLiteral("kim"));
    EXPECT_EQ(shownCodes, QStringList({"A", "B"})); // ordered by code
    EXPECT_EQ(code, second);
    EXPECT_FALSE(found);
}

// quickAdd with an unknown number stores a row without opening the dialog. code comes back above 1
// because code 1 is the placeholder row that the schema already holds.
TEST_F(CustomerSearchTest, UnknownNumberIsRegisteredAtOnceAsGeneralCustomer)
{
    int code = 0;
    bool found = true;
    EXPECT_EQ(run("0212345678", true, code, found), q("일반고객"));
    EXPECT_FALSE(found);
    ASSERT_GT(code, 1);
    const QList<QList<QByteArray>> rows =
        db.rows("SELECT mcode, name, nickname, hp FROM t_customer WHERE code = " + QByteArray::number(code));
    ASSERT_EQ(rows.size(), 1);
    // The automatic code, the first of its series, because quick-add draws one rather than leaving
    // mcode empty.
    EXPECT_EQ(rows[0][0], QByteArray("20090312000100030001"));
    const QByteArray general("\xC0\xCF\xB9\xDD\xB0\xED\xB0\xB4"); // 일반고객 in CP949
    EXPECT_EQ(rows[0][1], general);
    EXPECT_EQ(rows[0][2], general);
    // The ten typed digits are laid out as a Seoul number: 0212345678 becomes 02-1234-5678.
    EXPECT_EQ(rows[0][3], QByteArray("02-1234-5678"));
    EXPECT_EQ(notices(), QStringList({q("자료가 저장되었습니다.")}));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();

    // The same number is now found.
    bool again = false;
    int code2 = 0;
    // The second run finds the row the first one stored, so found is true and the code is the
    // same.
    EXPECT_EQ(run("0212345678", true, code2, again), q("일반고객"));
    EXPECT_TRUE(again);
    EXPECT_EQ(code2, code);
}

// A number that matches nobody is registered at once as a phone, laid out
// as phones are: a card's number typed there reaches the SQL log masked
// however the layout groups its digits. The table keeps it as typed; a
// phone number goes into the log as it is.
TEST_F(CustomerSearchTest, ACardNumberRegisteredAsAPhoneIsMaskedInTheSqlLog)
{
    g_bSQLLog = true;
    // Turns logging back off even when an ASSERT below leaves the test early.
    const auto logOff = qScopeGuard([] { g_bSQLLog = false; });
    // The log file is named for the fixed clock's day, so every insert of this test lands in the
    // same file.
    const QString path = sqllog::filePath(QDate(2009, 3, 12));
    const struct {
        const char *name;
        const char *typed;
        const char *stored; // hp, as the registration lays it out
        const char *logged; // hp, as the log shows it
    } cases[] = {
        {"sixteen digits", "4518902367145283", "451890236714-5283", "451890******-5283"},
        {"behind the Seoul area code", "0218902367145283", "02-1890236714-5283", "02-1890******-5283"},
        {"behind a three-digit area code", "0451890236714528", "045-189023671-4528", "045-189******-4528"},
        {"thirteen digits", "4518902367145", "451890236-7145", "451890***-7145"},
        {"nineteen digits", "4518902367145283123", "451890236714528-3123", "451890*********-3123"},
        {"a phone number", "0212345678", "02-1234-5678", "02-1234-5678"},
        {"a twelve-digit phone number", "050512345678", "050-51234-5678", "050-51234-5678"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case, so the file holds only that case's insert.
        QFile::remove(path);
        int code = 0;
        bool found = true;
        ASSERT_EQ(run(QString::fromLatin1(c.typed), true, code, found), q("일반고객"));
        ASSERT_GT(code, 1);
        EXPECT_EQ(db.value("SELECT hp FROM t_customer WHERE code = " + QByteArray::number(code)), QByteArray(c.stored));

        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QStringList inserts;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (const QString sql = HexUniToStr(QString::fromLatin1(line.trimmed())); sql.contains("INSERT INTO t_customer"))
                inserts << sql;
        // Exactly one insert per case, so a statement logged twice or not at all fails here.
        ASSERT_EQ(inserts.size(), 1);
        EXPECT_TRUE(inserts[0].contains(QStringLiteral("hp = '%1'").arg(QLatin1String(c.logged))))
            << inserts[0].toStdString();
    }
}

TEST_F(CustomerSearchTest, QuickAddWithTypedCodesRegistersNothing)
{
    // With automatic codes turned off, the quick-add has no mcode to store. It shows the
    // required-field box and registers nothing, so the table still holds only the placeholder.
    platform::settings::set(g_sAppTitle, "Config", "FBCUST_SAVE_CHKAUTO", "0");
    int code = 0;
    bool found = false;
    EXPECT_EQ(run("01099998888", true, code, found), QString());
    EXPECT_EQ(boxes->lastText(), q("[관리번호]은(는) 필수 입력 사항입니다."));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer"), QByteArray("1"));
}

TEST_F(CustomerSearchTest, DeclinedRegistrationReturnsNothing)
{
    // Answers No to the question of whether to add the unknown customer. The outputs then keep
    // their earlier values, 7 and true.
    boxes->answerNext(vbNo);
    int code = 7;
    bool found = true;
    EXPECT_EQ(run(q("없는고객"), false, code, found), QString());
    EXPECT_EQ(boxes->lastText(), q("[없는고객]은(는) 등록된 고객(이)가 아닙니다.\r\n입력하신 고객(을)를 추가하시겠습니까?"));
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(found);
}

TEST_F(CustomerSearchTest, RegistrationShowsTheDialogWithTheNameFilled)
{
    // The dialog opens with the typed text already in field 2. Field 3 is filled here before the
    // save is clicked.
    whenModal<fBCust_Save>([](fBCust_Save *d) {
        EXPECT_EQ(d->htField(2)->text(), q("새고객"));
        EXPECT_FALSE(d->chkCun()->isVisible());
        d->htField(3)->setText(q("새"));
        d->btnSave_Click();
    });
    int code = 0;
    bool found = true;
    EXPECT_EQ(run(q("새고객"), false, code, found), q("새고객"));
    EXPECT_GT(code, 1);
    EXPECT_FALSE(found);
}

// The picker's own add button: closing without a pick returns the added one.
TEST_F(CustomerSearchTest, AddedFromThePickerIsTheResultWhenClosedWithoutAPick)
{
    addCustomer("mcode, name", "'A', 'kim'");
    addCustomer("mcode, name", "'B', 'kim'");
    // The picker opens because two customers match 'kim'. Inside it, the add button opens the save
    // dialog, and the customer saved there is appended as row 3.
    whenModal<fBCust_Search>([](fBCust_Search *p) {
        whenModal<fBCust_Save>([](fBCust_Save *d) {
            d->htField(2)->setText("lee");
            d->htField(3)->setText("l");
            d->btnSave_Click();
        });
        p->btnRecAdd()->click();
        EXPECT_EQ(p->spList()->sheet()->maxRows(), 3);
        EXPECT_EQ(p->spList()->sheet()->text(3, 3), QStringLiteral("lee"));
        // Closing with no pick still returns the added customer, both its name and its code.
        p->btnClose()->click();
    });
    int code = 0;
    bool found = true;
    EXPECT_EQ(run("kim", false, code, found), QStringLiteral("lee"));
    EXPECT_EQ(code, db.value("SELECT code FROM t_customer WHERE name = 'lee'").toInt());
}
