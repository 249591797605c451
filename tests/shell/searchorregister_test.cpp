/*
 * Drives SearchOrRegister through windows registered per search kind: SetUp registers a picker
 * factory and a dialog factory for kinds 0, 2 and 3, and TearDown puts the previous ones back.
 * Both windows write into one shared Books, so each test reads back which windows were made and
 * shown, the where text passed down and what was saved. The picker searches by exact card, name or
 * phone, and its ShowModal runs an optional hook instead of a loop; the dialog saves in ShowModal
 * unless told not to. Message boxes go to a recorder whose queued answers decide the questions.
 */
#include "shell/searchorregister.h"

#include "platform/messagebox.h"
#include "controls/spread/spreadgrid.h"
#include "common/appstate.h"
#include "common/msgbox.h"
#include "support/qtext.h"

#include <QDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {


// One record; the picker lays it out with the card in column 2, the name in 3, the short name in
// 4, the phone in 5 and the code as key in column 7.
struct Record {
    int code;
    QString card;
    QString name;
    QString nick;
    QString hp;
};

// What the stand-in windows share: the records, and what happened to them.
struct Books {
    std::vector<Record> records;
    // Keys for new saves; the first registration gets 100.
    int nextCode = 100;
    // The where argument of the latest search, checked for pass-through.
    QString lastWhere;
    int pickersMade = 0;
    int pickersShown = 0;
    int dialogsShown = 0;
    // The mode of the latest SetFormMode, set even when the dialog is never shown.
    int dialogMode = 0;
    bool dialogHadCaller = false;
    // The five field texts as they were when ShowModal began, before any defaults are filled in.
    QStringList fieldsWhenShown;
    std::function<void(class TestPicker &)> onPickerShown; // none: closed without a pick
    // When false, ShowModal only records and returns without saving.
    bool saveWhenShown = true;
    bool readFails = false; // the picker's search cannot read (its box shown)
};

// A customer picker in miniature: columns 1 mcode, 2 card, 3 name, 4 short
// name, 5 phone, 6 address, 7 code; exact matches on card, phone or name.
class TestPicker : public QDialog, public SearchPicker {
public:
    // The object name is what TestDialog checks to decide whether a save becomes the search
    // result.
    explicit TestPicker(Books &books)
        : m_books(books), m_input(new QLineEdit(this)), m_grid(new spread::SpreadGrid(this))
    {
        setObjectName("fBCust_Search");
        m_grid->sheet()->setMaxCols(7);
        // The grid is empty until the first Refresh_sheet.
        m_grid->sheet()->setMaxRows(0);
        ++books.pickersMade;
    }
    QWidget *window() override { return this; }
    QLineEdit *txtinput() override { return m_input; }
    spread::SpreadGrid *spList() override { return m_grid; }
    int ColName() const override { return 3; }
    int ColCode() const override { return 7; }
    // Matches are exact on card, name or phone, so an empty text matches the records with an empty
    // card.
    void Refresh_sheet(const QString &sTxt, const QString &sWhr) override
    {
        m_books.lastWhere = sWhr;
        // The failure flag is set again by each search, so it reflects only the latest read.
        m_readFailed = m_books.readFails;
        // A failed read shows its own box and leaves the grid empty.
        if (m_readFailed) {
            MsgInfo(q("자료를 읽지 못했습니다."));
            m_grid->sheet()->setMaxRows(0);
            return;
        }
        std::vector<QStringList> rows;
        for (const Record &r : m_books.records)
            if (r.card == sTxt || r.name == sTxt || r.hp == sTxt)
                rows.push_back({QString("M%1").arg(r.code), r.card, r.name, r.nick, r.hp, "", QString::number(r.code)});
        m_grid->sheet()->setMaxRows(int(rows.size()));
        if (!rows.empty()) {
            m_grid->sheet()->setRows(1, rows);
            // Row 1 becomes the active row whenever there are hits.
            m_grid->setActiveCell(1, 1);
        }
    }
    bool searchReadFailed() const override { return m_readFailed; }
    // There is no modal loop: the hook picks or not, and returning without a pick counts as a
    // close without a choice.
    void ShowModal() override
    {
        ++m_books.pickersShown;
        if (m_books.onPickerShown)
            m_books.onPickerShown(*this);
    }
    // What the select button does.
    void pick(int row)
    {
        // Takes the name and key from columns 3 and 7 and copies the whole row into g_vSelRow.
        g_sSelName = m_grid->sheet()->text(3, row);
        g_iSelCode = m_grid->sheet()->text(7, row).toInt();
        CopySearchRow(m_grid, row);
    }

private:
    Books &m_books;
    QLineEdit *m_input;
    spread::SpreadGrid *m_grid;
    bool m_readFailed = false;
};

// A registration dialog with five fields: 1 card, 2 name, 3 short name and 4 phone; field 0 is
// never read.
class TestDialog : public QDialog, public RecordDialog {
public:
    explicit TestDialog(Books &books) : m_books(books)
    {
        for (int i = 0; i < 5; ++i)
            m_fields.append(new QLineEdit(this));
    }
    // Keeps only the mode and the caller; the key argument is ignored.
    void SetFormMode(int Mode, QWidget *Frm, int) override
    {
        m_books.dialogMode = Mode;
        m_caller = Frm;
    }
    QLineEdit *htField(int index) override { return m_fields.value(index); }
    void btnSave_Click() override
    {
        // Name and short name are required; without either, the save shows its box and stores
        // nothing, leaving the key counter unchanged.
        if (m_fields[2]->text().isEmpty() || m_fields[3]->text().isEmpty()) {
            MsgInfo(q("필수 입력사항을 입력하지 않았습니다."), q("필수입력"));
            return;
        }
        // Post-increment: this save takes the current key and the next save gets one more.
        const int code = m_books.nextCode++;
        m_books.records.push_back({code, m_fields[1]->text(), m_fields[2]->text(), m_fields[3]->text(),
                                   m_fields[4]->text()});
        // Only a save whose caller is the picker writes the search result.
        if (m_caller && m_caller->objectName() == QLatin1String("fBCust_Search")) {
            g_sSelName = m_fields[2]->text();
            g_iSelCode = code;
        }
    }
    void ShowModal() override
    {
        ++m_books.dialogsShown;
        // The caller and field texts are recorded before anything is filled, so tests see what
        // SearchOrRegister put in.
        m_books.dialogHadCaller = m_caller != nullptr;
        m_books.fieldsWhenShown.clear();
        for (QLineEdit *f : m_fields)
            m_books.fieldsWhenShown << f->text();
        if (m_books.saveWhenShown) {
            // An empty name gets a default text and an empty short name copies the name, so a
            // shown dialog normally passes its own required check.
            if (m_fields[2]->text().isEmpty())
                m_fields[2]->setText(q("새 기록"));
            if (m_fields[3]->text().isEmpty())
                m_fields[3]->setText(m_fields[2]->text());
            btnSave_Click();
        }
    }

private:
    Books &m_books;
    QList<QLineEdit *> m_fields;
    QWidget *m_caller = nullptr;
};

class SearchOrRegisterTest : public ::testing::Test {
protected:
    // The app title is set because the boxes carry it; the three records give one exact card hit
    // and two hits on the same name.
    void SetUp() override
    {
        g_sAppTitle = "FennaroVadidezu";
        m_books.records = {{2, "C-1001", q("김민준"), q("민준"), "010-1111-2222"},
                           {3, "", q("박지훈"), q("지훈"), "010-3333-4444"},
                           {4, "", q("박지훈"), q("박"), "010-5555-6666"}};
        // The previous registration for each kind is kept so TearDown can restore it.
        for (int kind : {0, 2, 3})
            m_previous[kind] = RegisterSearchKind(
                kind, {[this] { return std::make_unique<TestPicker>(m_books); },
                       [this] { return std::make_unique<TestDialog>(m_books); }});
    }
    void TearDown() override
    {
        for (int kind : {0, 2, 3})
            RegisterSearchKind(kind, m_previous[kind]);
    }

    Books m_books;
    // Indexed by kind; slot 1 is never registered here.
    SearchKindWindows m_previous[4];
    // Records every box shown during the test and answers questions from a queue.
    platform::ScopedMessageRecorder m_boxes;
};

} // namespace

// A single exact hit returns without any window: the name comes back, code and found are set, and
// the row is copied with element 0 empty and the columns from 1 on.
TEST_F(SearchOrRegisterTest, OneHitIsTakenWithoutAWindow)
{
    int code = 0;
    bool found = false;
    EXPECT_EQ(SearchOrRegister(0, "C-1001", code, found, "c_loffice = 2"), q("김민준"));
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(m_books.lastWhere, "c_loffice = 2");
    EXPECT_EQ(m_books.pickersShown + m_books.dialogsShown, 0);
    EXPECT_TRUE(m_boxes->shown.isEmpty());
    ASSERT_EQ(g_vSelRow.size(), 2);
    EXPECT_EQ(g_vSelRow[1], QStringList({"", "M2", "C-1001", q("김민준"), q("민준"), "010-1111-2222", "", "2"}));
    EXPECT_EQ(g_iSearchKind, 0);
}

TEST_F(SearchOrRegisterTest, SeveralHitsOpenThePicker)
{
    // The caller's prior values must be overwritten even when nothing is chosen.
    int code = 55;
    bool found = true;
    // Closed without a choice.
    EXPECT_EQ(SearchOrRegister(0, q("박지훈"), code, found, ""), "");
    // Closing the picker without a choice sets code to 0 and found to false.
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(m_books.pickersShown, 1);

    // From here on the picker picks row 2, whose key is 4.
    m_books.onPickerShown = [](TestPicker &p) { p.pick(2); };
    EXPECT_EQ(SearchOrRegister(0, q("박지훈"), code, found, ""), q("박지훈"));
    EXPECT_EQ(code, 4);
    // found stays false for a choice made in the picker; only a single direct hit sets it.
    EXPECT_FALSE(found);
    EXPECT_EQ(g_vSelRow[1].value(5), "010-5555-6666");
    EXPECT_EQ(m_books.dialogsShown, 0);
}

// With quick add, a purely numeric text with no hit is saved at once: the dialog is made and set
// to mode 1 but never shown, the number is stored as 010-9876-5432 in the phone field, and name
// and short name get a default.
TEST_F(SearchOrRegisterTest, QuickAddOfAPhoneNumber)
{
    int code = 0;
    bool found = true;
    EXPECT_EQ(SearchOrRegister(0, "01098765432", code, found, "", true), q("일반고객"));
    // The first save takes key 100.
    EXPECT_EQ(code, 100);
    EXPECT_FALSE(found);
    EXPECT_EQ(m_books.dialogsShown, 0) << "saved without showing the dialog";
    EXPECT_EQ(m_books.dialogMode, 1);
    const Record &added = m_books.records.back();
    EXPECT_EQ(added.hp, "010-9876-5432");
    EXPECT_EQ(added.name, q("일반고객"));
    EXPECT_EQ(added.nick, q("일반고객"));
    EXPECT_TRUE(m_boxes->shown.isEmpty());

    // Found as one hit the next time.
    EXPECT_EQ(SearchOrRegister(0, "010-9876-5432", code, found, "", true), q("일반고객"));
    // The dashed form stored by the quick add now matches the phone exactly, so the second search
    // is a single hit.
    EXPECT_TRUE(found);
}

// A dashed number is not numeric, so there is no quick add: the user is asked, and Yes shows the
// dialog with a caller and the text in the name field.
TEST_F(SearchOrRegisterTest, DashedNumberIsAskedAboutAndGoesToTheNameField)
{
    int code = 0;
    bool found = true;
    m_boxes->answerNext(platform::IdYes);
    EXPECT_EQ(SearchOrRegister(0, "010-1234-5678", code, found, "", true), "010-1234-5678");
    ASSERT_EQ(m_boxes->shown.size(), 1);
    EXPECT_EQ(m_boxes->lastText(), q("[010-1234-5678]은(는) 등록된 고객(이)가 아닙니다.\r\n입력하신 고객(을)를 추가하시겠습니까?"));
    EXPECT_EQ(m_boxes->shown.last().title, "FennaroVadidezu");
    EXPECT_EQ(m_boxes->shown.last().defaultButton, 1);
    EXPECT_EQ(m_books.dialogsShown, 1);
    EXPECT_TRUE(m_books.dialogHadCaller);
    EXPECT_EQ(m_books.fieldsWhenShown.value(2), "010-1234-5678");
    EXPECT_EQ(m_books.fieldsWhenShown.value(4), "");
    // Key 100 is the one the dialog's save took; found stays false for a new registration.
    EXPECT_EQ(code, 100);
    EXPECT_FALSE(found);

    // A number without quick add goes to the mobile field.
    m_boxes->answerNext(platform::IdYes);
    // Without quick add a numeric text is asked about too, and it goes to the phone field instead
    // of the name field.
    SearchOrRegister(0, "0212345678", code, found, "");
    EXPECT_EQ(m_books.fieldsWhenShown.value(4), "0212345678");
    // The name field was empty when shown; the dialog's ShowModal filled in a default before
    // saving.
    EXPECT_EQ(m_books.fieldsWhenShown.value(2), "");
}

// Kind 2 with No answered: nothing is registered, and the empty result leaves code and found as
// the caller set them.
TEST_F(SearchOrRegisterTest, DeclinedRegistrationLeavesTheCallersValues)
{
    int code = 77;
    bool found = true;
    m_boxes->answerNext(platform::IdNo);
    EXPECT_EQ(SearchOrRegister(2, q("없는가게"), code, found, ""), "");
    EXPECT_EQ(m_boxes->lastText(), q("[없는가게]은(는) 등록된 가맹점(이)가 아닙니다.\r\n입력하신 가맹점(을)를 추가하시겠습니까?"));
    EXPECT_EQ(code, 77);
    EXPECT_TRUE(found);
    EXPECT_EQ(m_books.dialogsShown, 0);
}

// With no records, kind 3 on an empty text shows an information box and then a mode 1 dialog
// without a caller, so its save writes no search result and code and found come back as 0 and
// false.
TEST_F(SearchOrRegisterTest, EmptyTextOffersADialogThatHandsNothingBack)
{
    m_books.records.clear();
    int code = 9;
    bool found = true;
    EXPECT_EQ(SearchOrRegister(3, "", code, found, ""), "");
    EXPECT_EQ(m_boxes->lastText(), q("등록된 지사(이)가 없습니다."));
    EXPECT_EQ(m_boxes->shown.last().icon, platform::MsgIcon::Information);
    EXPECT_EQ(m_books.dialogsShown, 1);
    EXPECT_EQ(m_books.dialogMode, 1);
    EXPECT_FALSE(m_books.dialogHadCaller);
    EXPECT_EQ(m_books.records.size(), 1u) << "the record was saved";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(found);
}

// Here the dialog clears its short-name field whenever text arrives, so the quick add's save is
// refused by the required check.
TEST_F(SearchOrRegisterTest, RefusedQuickAddGivesNothing)
{
    // A dialog that loses the names on the way cannot save.
    RegisterSearchKind(0, {[this] { return std::make_unique<TestPicker>(m_books); },
                           [this] {
                               auto d = std::make_unique<TestDialog>(m_books);
                               // Signals are blocked around clear() so that clearing does not fire
                               // textChanged again and re-enter this handler.
                               QObject::connect(d->htField(3), &QLineEdit::textChanged, d->htField(3),
                                                [f = d->htField(3)] { f->blockSignals(true); f->clear(); f->blockSignals(false); });
                               return d;
                           }});
    int code = 5;
    bool found = true;
    bool failed = false;
    // A stale name makes sure the empty result is not read from an earlier search.
    g_sSelName = "stale";
    EXPECT_EQ(SearchOrRegister(0, "01000000000", code, found, "", true, &failed), "");
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(found);
    EXPECT_TRUE(failed) << "nothing registered: the caller keeps the number";
    // The last box is the dialog's required-field box, so its refusal is what the caller saw.
    EXPECT_EQ(m_boxes->shown.last().title, q("필수입력"));
}

// A search that could not read has found nothing out: nothing is asked,
// nothing registered, and the caller's values stay as they were.
TEST_F(SearchOrRegisterTest, ASearchThatCouldNotReadAsksAndRegistersNothing)
{
    // Every search in this test fails to read.
    m_books.readFails = true;
    const struct {
        const char *name;
        int kind;
        QString text;
        bool quickAdd;
    } cases[] = {
        {"a customer's name", 0, q("김민준"), true},
        {"a customer's number, registered at once when read", 0, "01098765432", true},
        {"a store's name", 2, q("없는가게"), false},
        {"an empty text", 3, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes->shown.clear();
        int code = 77;
        bool found = true;
        bool failed = false;
        // Each kind and text, with quick add or without, must return empty, report failure and
        // keep 77 and true.
        EXPECT_EQ(SearchOrRegister(c.kind, c.text, code, found, "", c.quickAdd, &failed), "");
        EXPECT_TRUE(failed);
        EXPECT_EQ(code, 77);
        EXPECT_TRUE(found);
        // Only the read's box is shown: no question and no information box.
        EXPECT_EQ(m_boxes->texts(), QStringList{q("자료를 읽지 못했습니다.")}) << "the read's own box alone";
        EXPECT_EQ(m_books.pickersShown + m_books.dialogsShown, 0);
        // Still the three records from SetUp.
        EXPECT_EQ(m_books.records.size(), 3u);
    }
}

// IsNumericText accepts surrounding spaces, a sign, a decimal point and an exponent, and rejects
// dashes, letters, an empty text and a lone point.
TEST(SearchOrRegisterNumbers, WhatCountsAsANumber)
{
    const struct {
        const char *text;
        bool numeric;
    } cases[] = {{"01012345678", true}, {" 123 ", true}, {"-5", true}, {"1.5", true}, {"1e3", true},
                 {"010-1234-5678", false}, {"", false}, {"12a", false}, {"\xEA\xB9\x80", false} /* 김 */,
                 {".", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsNumericText(QString::fromUtf8(c.text)), c.numeric) << c.text;
}
