/*
 * Drives the customer entry dialog fBCust_Save through real widget events against the test
 * database, either alone or as opened from the list window fBCust_Admin. The tests check titles,
 * field limits, card and zip-code field behaviour, what each save writes to t_customer and the
 * list grid, and which callers are called back. The fixture shows the dialog without a modal loop
 * and waits until it is the active window, so focus moves and key clicks land as they would for a
 * user. Helpers type into fields by index and read single columns back, and zip records each
 * zip-code search.
 */
#include "records/ui/fbcust_admin.h"
#include "records/ui/fbcust_save.h"

#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "grid/spreadhelpers.h"
#include "platform/cp949.h"
#include "platform/settingsstore.h"
#include "shell/searchorregister.h"

#include "customertestsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The customer dialog shown without a modal loop and active, so focus moves
// as a user's does; the zip-code window is a stand-in.
class CustomerDialogTest : public CustomerDbTest {
protected:
    // The dialog closes before the list window, and both before the base teardown, so no window is
    // left open when the base fixture finishes.
    void TearDown() override
    {
        if (dlg)
            dlg->close();
        dlg.reset();
        if (list)
            list->close();
        list.reset();
        CustomerDbTest::TearDown();
    }
    // Mode 1 opens a new entry and mode 2 edits the customer with the given code, as the titles
    // checked below show.
    fBCust_Save &shown(QWidget *caller, int mode = 1, int code = 0)
    {
        dlg = std::make_unique<fBCust_Save>();
        return show(*dlg, caller, mode, code);
    }
    fBCust_Save &show(fBCust_Save &d, QWidget *caller, int mode, int code)
    {
        d.SetFormMode(mode, caller, code);
        d.show();
        d.activateWindow();
        // Keyboard focus only moves inside an active window, so the later focus checks depend on
        // this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 20000));
        return d;
    }
    // The list window as the menu opens it, with its own dialog.
    fBCust_Admin &openList()
    {
        // The list builds its own dialog, reached through dialog(). Tests cast that dialog to
        // fBCust_Save and show it with the list as caller.
        list = std::make_unique<fBCust_Admin>();
        list->show();
        return *list;
    }
    // Focus first enters the field and then leaves it, with a wait on each move, so the field's
    // leave handling runs as on a real focus change.
    void leaveTo(QLineEdit *from, QWidget *to)
    {
        from->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([from] { return from->hasFocus(); }, 20000));
        to->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([to] { return to->hasFocus(); }, 20000));
    }
    // Sets the text directly, with no key events and no focus change, so a field's leave handling
    // only runs later through leaveTo or a save.
    static void type(fBCust_Save &d, int index, const QString &text) { d.htField(index)->setText(text); }
    // col is pasted into the SQL, so pass a plain column name. The value comes back as raw bytes.
    QByteArray column(const char *col, int code)
    {
        return db.value(QByteArray("SELECT ") + col + " FROM t_customer WHERE code = " + QByteArray::number(code));
    }
    // Counts only codes above 1, the same range the code tests clear.
    int customers() { return db.value("SELECT COUNT(*) FROM t_customer WHERE code > 1").toInt(); }

    // Setting lookups.found to false makes the following searches find nothing.
    ScopedCustomerZip zip;
    std::unique_ptr<fBCust_Save> dlg;
    std::unique_ptr<fBCust_Admin> list;
};

TEST_F(CustomerDialogTest, LaysOutTheFieldsWithTheCodeBoxHidden)
{
    fBCust_Save &d = shown(nullptr);
    EXPECT_EQ(d.windowTitle(), q("고객관리 등록 - 『신규등록』"));
    for (int i = 0; i <= 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(d.htField(i), nullptr);
    }
    // The automatic-code box is hidden but checked by default, which keeps field 0 read-only. The
    // continue box is hidden because no list is the caller.
    EXPECT_FALSE(d.chkAuto()->isVisible());
    EXPECT_TRUE(d.chkAuto()->isChecked()); // default "1"
    EXPECT_TRUE(d.htField(0)->isReadOnly());
    EXPECT_FALSE(d.chkCun()->isVisible()); // no list as caller
    EXPECT_EQ(d.htField(2)->maxLength(), 30);
    EXPECT_EQ(d.htField(13)->maxLength(), 200);
    QStringList captions;
    for (const QLabel *l : d.findChildren<QLabel *>(QStringLiteral("pnlLabel")))
        captions << l->text();
    EXPECT_TRUE(captions.contains(q("*성    명")));
    EXPECT_TRUE(captions.contains(q(" E Mail")));
    EXPECT_NE(d.btnCharge(9), nullptr);
    EXPECT_NE(d.btnCharge(14), nullptr);
}

TEST_F(CustomerDialogTest, KeepsAddingFromTheListWithAutomaticCodes)
{
    fBCust_Admin &w = openList();
    auto &d = static_cast<fBCust_Save &>(*w.dialog());
    // Opened from the list, the continue box shows checked. A save then clears the fields and
    // keeps the dialog open for the next entry.
    show(d, &w, 1, 0);
    EXPECT_TRUE(d.chkCun()->isVisible());
    EXPECT_TRUE(d.chkCun()->isChecked());
    EXPECT_TRUE(d.htField(0)->text().isEmpty()); // drawn only at the save
    type(d, 1, "1234-5678-1234-5678");
    type(d, 2, q("김민준"));
    type(d, 3, q("민준"));
    type(d, 5, "02-123-4567");
    type(d, 10, q("서울 강남구"));
    type(d, 11, "12-3");
    // The save draws the code, writes the row and adds a grid row. Grid column 8 joins the two
    // address parts with a blank, and the card is stored without its dashes.
    d.btnSave_Click();

    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), q("고객관리 등록 - 『신규등록』"));
    for (int i : {0, 1, 2, 3, 5, 10, 11})
        EXPECT_TRUE(d.htField(i)->text().isEmpty()) << i;
    // After the reset, focus returns to the card field.
    EXPECT_TRUE(QTest::qWaitFor([&d] { return d.htField(1)->hasFocus(); }, 20000));

    spread::SpreadModel *m = w.spList()->sheet();
    ASSERT_EQ(m->maxRows(), 1);
    EXPECT_EQ(m->text(1, 1), QStringLiteral("20090312000100030001"));
    EXPECT_EQ(m->text(3, 1), QStringLiteral("1234-5678-1234-5678"));
    EXPECT_EQ(m->text(4, 1), q("김민준"));
    EXPECT_EQ(m->text(8, 1), q("서울 강남구 12-3"));
    EXPECT_EQ(m->text(2, 1), QString());
    EXPECT_EQ(m->text(10, 1), QString());
    // Hidden column 11 carries the row's code, used here to read the stored row back.
    const int code = m->text(11, 1).toInt();
    EXPECT_EQ(column("cardid", code), QByteArray("1234567812345678"));
    EXPECT_EQ(column("mcode", code), QByteArray("20090312000100030001"));
    EXPECT_EQ(notices(), QStringList({q("자료가 저장되었습니다.")}));

    // The next one gets the next code and its own row.
    type(d, 2, q("이서연"));
    type(d, 3, q("서연"));
    // The other fields stay empty from the reset, and the two names are enough for a valid save.
    d.btnSave_Click();
    ASSERT_EQ(m->maxRows(), 2);
    EXPECT_EQ(m->text(1, 2), QStringLiteral("20090312000100030002"));
    EXPECT_EQ(customers(), 2);
}

TEST_F(CustomerDialogTest, EditClosesAfterTheSaveAndKeepsIdAndBalanceCells)
{
    // The continue setting is on, yet in edit mode the box is hidden and the dialog closes after
    // the save.
    platform::settings::set(g_sAppTitle, "Config", "FBCUST_SAVE_CHKCUNTINUE", "1");
    const int code = addCustomer("mcode, hid, name, nickname, cardid", "'OLD', 'H7', 'kim', 'k', '12345'");
    // spoint 100 and upoint 30 give the 70 shown in grid column 10, which the edit leaves
    // unchanged.
    ASSERT_TRUE(db.exec("INSERT INTO t_sale (c_customer, spoint, upoint) VALUES (" + QByteArray::number(code)
                        + ", 100, 30)"));
    fBCust_Admin &w = openList();
    ASSERT_EQ(w.spList()->sheet()->maxRows(), 1);
    EXPECT_EQ(w.spList()->sheet()->text(3, 1), QStringLiteral("0000-0000-0001-2345"));
    EXPECT_EQ(w.spList()->sheet()->text(10, 1), QStringLiteral("70"));
    // Makes row 1 active as when editing from the list. After the save the grid still has one row,
    // updated in place.
    w.spList()->setActiveCell(1, 1);

    auto &d = static_cast<fBCust_Save &>(*w.dialog());
    show(d, &w, 2, code);
    EXPECT_EQ(d.windowTitle(), q("고객관리 등록 - 『수정』"));
    EXPECT_TRUE(d.htField(0)->isReadOnly());
    EXPECT_EQ(d.htField(1)->text(), QStringLiteral("0000-0000-0001-2345"));
    EXPECT_FALSE(d.chkCun()->isVisible());
    type(d, 2, q("김"));
    type(d, 3, q("김"));
    d.btnSave_Click();
    EXPECT_FALSE(d.isVisible());

    spread::SpreadModel *m = w.spList()->sheet();
    ASSERT_EQ(m->maxRows(), 1);
    EXPECT_EQ(m->text(4, 1), q("김"));
    EXPECT_EQ(m->text(1, 1), QStringLiteral("OLD"));
    EXPECT_EQ(m->text(2, 1), QStringLiteral("H7"));
    EXPECT_EQ(m->text(10, 1), QStringLiteral("70"));
    EXPECT_EQ(column("mcode", code), QByteArray("OLD"));
    // The card goes back as shown, less its dashes: the padded number.
    EXPECT_EQ(column("cardid", code), QByteArray("0000000000012345"));
    EXPECT_EQ(column("hid", code), QByteArray("H7"));
}

TEST_F(CustomerDialogTest, RequiredNamesAndEscStoreNothing)
{
    fBCust_Save &d = shown(nullptr);
    type(d, 3, "x");
    // Each save missing a required name shows one box naming that field and stores nothing.
    d.btnSave_Click();
    EXPECT_EQ(boxes->lastText(), q("[성명]은(는) 필수 입력 사항입니다."));
    type(d, 2, "x");
    type(d, 3, QString());
    d.btnSave_Click();
    EXPECT_EQ(boxes->lastText(), q("[약칭]은(는) 필수 입력 사항입니다."));
    EXPECT_TRUE(d.isVisible());

    type(d, 3, "y");
    // Esc closes the dialog with no question and no save, so only the two required-field boxes
    // were shown.
    QTest::keyClick(d.htField(3), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(customers(), 0);
    EXPECT_EQ(boxes->shown.size(), 2);
}

TEST_F(CustomerDialogTest, TypedCodeIsStoredEvenWhenTaken)
{
    // With the automatic-code setting off, field 0 is editable and required. A typed code is
    // stored even when another customer already has it.
    platform::settings::set(g_sAppTitle, "Config", "FBCUST_SAVE_CHKAUTO", "0");
    addCustomer("mcode, name", "'SAME01', 'a'");
    fBCust_Save &d = shown(nullptr);
    EXPECT_FALSE(d.htField(0)->isReadOnly());
    type(d, 2, "b");
    type(d, 3, "b");
    d.btnSave_Click();
    EXPECT_EQ(boxes->lastText(), q("[관리번호]은(는) 필수 입력 사항입니다."));
    type(d, 0, "SAME01");
    d.btnSave_Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE mcode = 'SAME01'"), QByteArray("2"));
}

TEST_F(CustomerDialogTest, CardFieldShowsGroupsAndNameFillsTheShortName)
{
    fBCust_Save &d = shown(nullptr);
    struct Case {
        const char *name;
        QString typed, shown;
    } cases[] = {
        {"sixteen digits", "1234567812345678", "1234-5678-1234-5678"},
        {"short number", "12345", "0000-0000-0001-2345"},
        {"dashes typed", "12-34", "0000-0000-0000-1234"},
        {"letters kept as typed", "AB-12", "AB-12"},
        {"empty", "", ""},
        {"twenty digits keep every digit", "12345678901234567890", "12345678-9012-3456-7890"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type(d, 1, c.typed);
        // Leaving the card field applies the shown form to the text without dashes. So "12-34"
        // pads to sixteen digits, while "AB-12" contains letters and stays as typed.
        leaveTo(d.htField(1), d.htField(4));
        EXPECT_EQ(d.htField(1)->text(), c.shown);
    }

    type(d, 3, "old short");
    type(d, 2, q("박지훈"));
    // Leaving the name field copies the name into the short-name field, replacing the old text.
    leaveTo(d.htField(2), d.htField(4));
    EXPECT_EQ(d.htField(3)->text(), q("박지훈"));

    // Closing does not validate the field being left.
    type(d, 1, "99");
    leaveTo(d.htField(1), d.btnClose());
    EXPECT_EQ(d.htField(1)->text(), QStringLiteral("99"));
}

TEST_F(CustomerDialogTest, ZipFieldsLookUpAndEmptyTheirAddress)
{
    fBCust_Save &d = shown(nullptr);
    for (int zipField : {9, 14}) {
        SCOPED_TRACE(zipField);
        type(d, zipField + 1, "old address");
        type(d, zipField, "135080");
        // Changing a zip field empties the address field that follows it.
        EXPECT_TRUE(d.htField(zipField + 1)->text().isEmpty()); // a changed zip empties the address

        d.htField(zipField)->setFocus();
        // Enter with an empty address searches for the six digits written as 135-080. It writes
        // that form back, fills the address and moves focus two fields on, to the detail address.
        QTest::keyClick(d.htField(zipField), Qt::Key_Return);
        EXPECT_EQ(zip.lookups.searched.last(), QStringLiteral("135-080"));
        EXPECT_EQ(d.htField(zipField)->text(), QStringLiteral("135-080"));
        EXPECT_EQ(d.htField(zipField + 1)->text(), q("서울 강남구 역삼동"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(zipField + 2)->hasFocus(); }, 20000));

        // With the address filled, Enter moves on to the e-mail field.
        const int lookups = static_cast<int>(zip.lookups.searched.size());
        d.htField(zipField)->setFocus();
        QTest::keyClick(d.htField(zipField), Qt::Key_Return);
        // Unchanged count: with the address filled, Enter does not search again.
        EXPECT_EQ(zip.lookups.searched.size(), lookups);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(12)->hasFocus(); }, 20000));
    }

    // An empty zip field: no lookup, on to the e-mail field.
    type(d, 9, QString());
    d.htField(9)->setFocus();
    const int before = static_cast<int>(zip.lookups.searched.size());
    QTest::keyClick(d.htField(9), Qt::Key_Return);
    EXPECT_EQ(zip.lookups.searched.size(), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(12)->hasFocus(); }, 20000));

    // The button looks up whatever is there; nothing found keeps the focus.
    zip.lookups.found = false;
    type(d, 14, "999");
    d.btnCharge(14)->click();
    EXPECT_EQ(zip.lookups.searched.last(), QStringLiteral("999"));
    EXPECT_EQ(boxes->lastText(), q("해당 주소를 찾을 수 없습니다."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(14)->hasFocus(); }, 20000));
}

// The card field counts the characters the column holds, the dashes of
// the shown form aside; typed into the field as a user types.
TEST_F(CustomerDialogTest, CardFieldTakesAsManyDigitsAsTheColumnHolds)
{
    fBCust_Save &d = shown(nullptr);
    QLineEdit *card = d.htField(1);
    struct Case {
        const char *name;
        QString typed, kept, shown;
    } cases[] = {
        {"21 digits: the last is refused", "123456789012345678901", "12345678901234567890", "12345678-9012-3456-7890"},
        {"dashes do not count", "1234-5678-1234-5678-1234", "1234-5678-1234-5678-1234", "12345678-1234-5678-1234"},
        {"letters count", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        card->clear();
        card->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([card] { return card->hasFocus(); }, 20000));
        // keyClicks sends one key per character, so the field refuses a 21st non-dash character
        // but keeps accepting dashes.
        QTest::keyClicks(card, c.typed);
        EXPECT_EQ(card->text(), c.kept);
        // Tab leaves the field and applies the shown form. Twenty digits widen the first group to
        // eight.
        QTest::keyClick(card, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([card] { return !card->hasFocus(); }, 20000));
        EXPECT_EQ(card->text(), c.shown);
    }
    // The shown form of twenty digits takes no further digit.
    card->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([card] { return card->hasFocus(); }, 20000));
    // The cursor goes to the end, and since twenty characters are already counted, the 9 is
    // refused.
    card->end(false);
    QTest::keyClick(card, Qt::Key_9);
    EXPECT_EQ(card->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));

    // Saved without leaving the field: the twenty digits are stored.
    card->clear();
    // The 21st digit is refused while typing. The save turns the twenty digits into the stored
    // form without any leave.
    QTest::keyClicks(card, QStringLiteral("123456789012345678901"));
    type(d, 2, "a");
    type(d, 3, "a");
    d.btnSave_Click();
    // g_iCode holds the code the save gave the new customer.
    ASSERT_GT(d.g_iCode, 1);
    EXPECT_EQ(column("cardid", d.g_iCode), QByteArray("12345678901234567890"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// The second address takes what its columns hold (characters, as the
// server counts them) and a long one is stored whole.
TEST_F(CustomerDialogTest, SecondAddressTakesWhatItsColumnsHold)
{
    fBCust_Save &d = shown(nullptr);
    type(d, 2, "a");
    type(d, 3, "a");
    QLineEdit *zip2 = d.htField(14);
    zip2->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([zip2] { return zip2->hasFocus(); }, 20000));
    QTest::keyClicks(zip2, QString(25, QLatin1Char('1')));
    // Only 20 of the 25 typed digits are kept, as many as the second zip column holds.
    EXPECT_EQ(zip2->text(), QString(20, QLatin1Char('1')));
    // Pasted: longer text is cut at the limit.
    d.htField(15)->setText(QString(300, QChar(0xAC00)));
    d.htField(16)->setText(q("역삼동 ") + QString(300, QLatin1Char('x')));
    EXPECT_EQ(d.htField(15)->text().size(), 255);
    const QString addr22 = d.htField(16)->text();
    EXPECT_EQ(addr22.size(), 255);
    d.btnSave_Click();
    ASSERT_GT(d.g_iCode, 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(column("zipcode2", d.g_iCode), QByteArray(20, '1'));
    // The columns hold CP949 bytes, which are decoded back to compare with the field text.
    EXPECT_EQ(platform::cp949::decode(column("addr21", d.g_iCode)), QString(255, QChar(0xAC00)));
    EXPECT_EQ(platform::cp949::decode(column("addr22", d.g_iCode)), addr22);
}

TEST_F(CustomerDialogTest, TrickyTextInEveryFieldIsStoredLiterally)
{
    // A quote, a backslash, % and _ have to come back byte for byte from every text column.
    const QString tricky = QStringLiteral("a'b\\c%d_e");
    fBCust_Save &d = shown(nullptr);
    for (int i = 1; i <= 16; ++i) {
        if (i < 4 || i > 8) // the phone fields take phone characters only
            type(d, i, tricky);
    }
    d.btnSave_Click();
    ASSERT_GT(d.g_iCode, 1);
    for (const char *col : {"cardid", "name", "nickname", "zipcode", "addr1", "addr2", "email", "bigo", "zipcode2",
                            "addr21", "addr22"}) {
        SCOPED_TRACE(col);
        EXPECT_EQ(column(col, d.g_iCode), tricky.toUtf8());
    }
}

TEST_F(CustomerDialogTest, FailedSaveKeepsTheDialogOpen)
{
    const int code = addCustomer("mcode, name, nickname", "'M', 'a', 'a'");
    fBCust_Save &d = shown(nullptr, 2, code);
    // With the row deleted under the open edit, the update changes nothing. The dialog then stays
    // open, shows the failure box and posts no saved notice.
    ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code = " + QByteArray::number(code)));
    d.btnSave_Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(boxes->lastText(), q("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
    EXPECT_TRUE(notices().isEmpty());
}

// Another window named as a caller the dialog knows: it gets the callback.
class CustomerCallerWindow : public QWidget {
    Q_OBJECT
public:
    // The dialog matches the object name against its known callers. Q_INVOKABLE lets
    // SyncUpdateCust be called by name, and modes records each mode it receives.
    explicit CustomerCallerWindow(const QString &name) { setObjectName(name); }
    Q_INVOKABLE void SyncUpdateCust(int eUpdateMode) { modes << eUpdateMode; }
    QList<int> modes;
};

TEST_F(CustomerDialogTest, CallsBackKnownCallersOnly)
{
    const int code = addCustomer("mcode, name, nickname", "'M', 'a', 'a'");
    struct Case {
        const char *name;
        QString caller;
        QList<int> modes;
        bool searchResult;
    } cases[] = {
        {"order screen, any case", "FSSALE", {2}, false},
        {"picker sets the search result", "fBCust_Search", {2}, true},
        {"unknown window", "fOther", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CustomerCallerWindow caller(c.caller);
        // Cleared so that only this case's save can set them.
        g_sSelName.clear();
        g_iSelCode = 0;
        fBCust_Save &d = shown(&caller, 2, code);
        type(d, 2, QStringLiteral("renamed"));
        type(d, 3, QStringLiteral("r"));
        d.btnSave_Click();
        EXPECT_EQ(caller.modes, c.modes);
        EXPECT_EQ(g_sSelName, c.searchResult ? QStringLiteral("renamed") : QString());
        EXPECT_EQ(g_iSelCode, c.searchResult ? code : 0);
        // Saved twice within the same second the row would not change.
        ASSERT_TRUE(db.exec("UPDATE t_customer SET name = 'a' WHERE code = " + QByteArray::number(code)));
    }
}

#include "customer_dialog_test.moc"
