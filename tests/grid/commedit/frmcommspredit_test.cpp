/*
 * Drives the class-name editor against a test database loaded with demo data, using store 2 as the
 * current office. Each test connects in SetUp, opens the editor through open() with the same
 * table, columns and filter the product dialog uses, and in TearDown destroys the window before
 * the connection closes. The grid keeps names in column 1 and codes in hidden column 2. typeName
 * commits through the grid's own editor, as a user would, and dbName decodes the stored CP949
 * bytes to compare them with the typed text. Message boxes, launched programs and opened files are
 * recorded, and notices() reads the notice texts from the recorded launches.
 */
#include "grid/commedit/frmcommspredit.h"
#include "grid/print/cfppreview.h"
#include "grid/print/frmspprint_preview.h"
#include "grid/print/printjob.h"

#include "database/modmysqlfunc.h"
#include "platform/cp949.h"
#include "platform/desktopopener.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "controls/spread/spreadgrid.h"
#include "common/appstate.h"
#include "common/popupnote.h"
#include "database/lockretry.h"
#include "support/modalscript.h"
#include "support/noticetexts.h"
#include "support/qtprint.h"
#include "support/testdb.h"
#include "support/unreadablepath.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The refusal shown when a product still uses the class chosen for deletion.
const QString kInUse = QStringLiteral("해당 데이터가 「상품관리」에서 사용중이기 때문에 삭제할 수 없습니다.");

// The demo store 강남점 (code 2) has the classes 치킨 (2), 피자 (3) and
// 사이드·음료 (4), each used by some product.
class CommSprEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(m_db);
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), m_db.name(), "",
                           false, TestDatabase::port()));
        g_sAppTitle = QStringLiteral("FennaroVadidezu");
        g_iOfficeCode = 2;
        ResetPopupNoteState();
        // Notices are checked through launches of the notice program, so its path is registered
        // with the launch recorder.
        m_launches->present.insert(NoticeProgramPath());
        // Removing the lock key makes the edit lock start off unless a test stores it first.
        platform::settings::remove(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("CommEdit_Lock"));
    }
    void TearDown() override
    {
        // The window goes before DBClose so it is torn down while the connection it used is still
        // open.
        m_frm.reset();
        DBClose();
    }

    // Opens the editor as the product dialog does.
    frmCommSprEdit &open()
    {
        m_frm = std::make_unique<frmCommSprEdit>();
        // The filter keeps this store's classes and leaves out code 1.
        m_frm->SetFormMode(QStringLiteral("상품분류 관리"), QStringLiteral("t_prodclass"), QStringLiteral("code"),
                           QStringLiteral("mname"), QStringLiteral("code > 1 AND c_office = ") + QString::number(g_iOfficeCode));
        m_frm->show();
        return *m_frm;
    }

    // The grid's model; text() takes column, then row, both counted from 1.
    spread::SpreadModel &sheet() { return *m_frm->spList()->sheet(); }

    QStringList names()
    {
        QStringList out;
        // Collects column 1 of every row, including the trailing empty row, which adds an empty
        // string.
        for (int r = 1; r <= sheet().maxRows(); ++r)
            out << sheet().text(1, r);
        return out;
    }

    // Types a name into a cell the way a user does: enter it, type, leave.
    void typeName(int row, const QString &text)
    {
        spread::SpreadGrid *grid = m_frm->spList();
        // Leaving edit mode and flushing deferred deletes destroys any earlier editor, so
        // findChild finds only the one opened next; the final setEditMode(false) commits the text.
        grid->setEditMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        grid->setActiveCell(1, row);
        grid->setEditMode(true);
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        grid->setEditMode(false);
    }

    // The raw connection reads the stored CP949 bytes.
    QString dbName(int code)
    {
        // The raw query returns bytes as stored, so they are decoded from CP949 before being
        // compared with typed Unicode text.
        return platform::cp949::decode(m_db.value("SELECT mname FROM t_prodclass WHERE code = " + QByteArray::number(code)));
    }

    QStringList notices()
    {
        return startedNoticeTexts(*m_launches);
    }

    TestDatabase m_db{TestDatabase::WithDemoData};
    platform::ScopedMessageRecorder m_boxes;
    platform::ScopedLaunchRecorder m_launches;
    platform::ScopedOpenRecorder m_opened;
    std::unique_ptr<frmCommSprEdit> m_frm;
};

TEST_F(CommSprEditTest, ShowsTheStoreClassesByNameWithTheCodeHiddenAndAnEmptyRowBelow)
{
    frmCommSprEdit &frm = open();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("상품분류 관리"));
    // Rows come ordered by name with the empty row last; row 2 (치킨) carries code 2 in the hidden
    // column, and the empty row carries no code.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("사이드·음료"), QStringLiteral("치킨"), QStringLiteral("피자"), QString()}));
    EXPECT_EQ(sheet().text(2, 2), QStringLiteral("2"));
    EXPECT_EQ(sheet().text(2, 4), QString());
    EXPECT_TRUE(sheet().colHidden(2));
    EXPECT_TRUE(sheet().isEditable(1, 1));
    // Esc is the grid's, not a way to close the window.
    QTest::keyClick(frm.btnRecDel(), Qt::Key_Escape);
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(CommSprEditTest, TypingAddsRenamesAndKeepsQuotesExactly)
{
    open();
    // Single quotes, doubled quotes, a backslash and a rare Hangul syllable must all come back
    // unchanged from the table.
    const QString added = QStringLiteral("찜닭 'it''s' \\ 뷁");
    typeName(4, added);

    // The new row's code appears in the hidden column; it must be above 9 and belong to office 2.
    const int code = sheet().text(2, 4).toInt();
    ASSERT_GT(code, 9);
    EXPECT_EQ(m_db.value("SELECT c_office FROM t_prodclass WHERE code = " + QByteArray::number(code)), "2");
    EXPECT_EQ(dbName(code),
              added);
    // Typing into the empty row adds a class and appends a new empty row (4 to 5 rows); renaming
    // row 2 keeps 5.
    EXPECT_EQ(sheet().maxRows(), 5);
    EXPECT_EQ(sheet().text(1, 5), QString());

    typeName(2, QStringLiteral("후라이드"));
    EXPECT_EQ(dbName(2),
              QStringLiteral("후라이드"));
    EXPECT_EQ(sheet().maxRows(), 5);

    // What the window shows is what the table holds.
    QTest::keyClick(m_frm->spList(), Qt::Key_F5);
    EXPECT_TRUE(names().contains(added));
    EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
}

TEST_F(CommSprEditTest, AStatementTheServerRefusesPutsThePreviousNameBack)
{
    open();
    // 60 characters do not fit a 50-character column, so the server refuses the update, and the
    // grid and table both keep the old name.
    typeName(2, QString(60, QChar(u'가'))); // the column holds 50
    EXPECT_EQ(sheet().text(1, 2), QStringLiteral("치킨"));
    EXPECT_EQ(dbName(2),
              QStringLiteral("치킨"));
}

TEST_F(CommSprEditTest, WithTheLockEveryChangeAsksAndNoKeepsTheOldName)
{
    platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("CommEdit_Lock"), QStringLiteral("1"));
    frmCommSprEdit &frm = open();
    ASSERT_TRUE(frm.chkEditLock()->isChecked());

    // answerNext queues the reply for the next box; with the lock on, each change asks and shows
    // the previous name, and No restores it.
    m_boxes->answerNext(platform::IdNo);
    typeName(2, QStringLiteral("닭강정"));
    EXPECT_EQ(m_boxes->lastText(), QStringLiteral("정말 수정하시겠습니까?\r\n이전 데이터: 치킨"));
    EXPECT_EQ(sheet().text(1, 2), QStringLiteral("치킨"));
    EXPECT_EQ(dbName(2),
              QStringLiteral("치킨"));

    m_boxes->answerNext(platform::IdYes);
    typeName(2, QStringLiteral("닭강정"));
    EXPECT_EQ(dbName(2),
              QStringLiteral("닭강정"));
}

TEST_F(CommSprEditTest, TheLockSettingIsStoredOnlyWhenTheUserClicksIt)
{
    {
        // The block ends the reference's use before the second open() replaces the window, which
        // then reads the stored lock.
        frmCommSprEdit &frm = open();
        EXPECT_FALSE(platform::settings::contains(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("CommEdit_Lock")));
        QTest::mouseClick(frm.chkEditLock(), Qt::LeftButton);
        EXPECT_EQ(platform::settings::get(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("CommEdit_Lock")),
                  QStringLiteral("1"));
    }
    EXPECT_TRUE(open().chkEditLock()->isChecked());
}

TEST_F(CommSprEditTest, DeleteIsRefusedWhileAProductUsesTheClassAndRemovesAnUnusedOne)
{
    frmCommSprEdit &frm = open();
    m_frm->spList()->setActiveCell(1, 2); // 치킨
    // F4 first asks for confirmation; once confirmed, the class in use is refused, so the table,
    // the grid row and the 4-row count stay.
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(m_boxes->texts(), (QStringList{QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"), kInUse}));
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_prodclass WHERE code = 2"), "1");
    EXPECT_EQ(sheet().text(1, 2), QStringLiteral("치킨"));
    EXPECT_EQ(sheet().maxRows(), 4);

    // An unused class is added and deleted by the button: only the confirmation shows, the row and
    // table entry go, and a deletion notice is launched.
    typeName(4, QStringLiteral("안주"));
    const QByteArray code = sheet().text(2, 4).toUtf8();
    m_frm->spList()->setEditMode(false);
    m_frm->spList()->setActiveCell(1, 4);
    m_boxes->shown.clear();
    frm.btnRecDel()->click();
    EXPECT_EQ(m_boxes->texts(), QStringList{QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_prodclass WHERE code = " + code), "0");
    EXPECT_EQ(names(), (QStringList{QStringLiteral("사이드·음료"), QStringLiteral("치킨"), QStringLiteral("피자"), QString()}));
    EXPECT_TRUE(notices().contains(QStringLiteral("자료를 삭제하였습니다.")));
}

// Qt warns when an editor is ended that its view has already let go of.
class ForeignEditorWarnings {
public:
    // Construction resets the count and installs the handler; the destructor puts the previous
    // handler back.
    ForeignEditorWarnings() { s_count = 0, s_previous = qInstallMessageHandler(&ForeignEditorWarnings::handle); }
    ~ForeignEditorWarnings() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (text.contains(QStringLiteral("editor that does not belong to this view")))
            ++s_count;
        s_previous(type, context, text);
    }
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(CommSprEditTest, F4AfterAClickIntoANameEndsTheEditBeforeTheRowGoes)
{
    frmCommSprEdit &frm = open();
    // Two new classes give rows that can be deleted; each is reached by a real click into its
    // name, then F4 from inside the open editor.
    typeName(4, QStringLiteral("안주"));
    typeName(5, QStringLiteral("주류"));
    frm.activateWindow();
    ForeignEditorWarnings warnings;
    for (const char *name : {"안주", "주류"}) {
        SCOPED_TRACE(name);
        const int row = names().indexOf(QString::fromUtf8(name)) + 1;
        ASSERT_GT(row, 0);
        spread::SpreadGrid *grid = frm.spList();
        // The model index is 0-based, hence row - 1 and column 0 for what text() calls column 1.
        const QRect cell = grid->visualRect(sheet().index(row - 1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QWidget *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_F4);
        // Flushing deferred deletes and pending events lets the editor's end finish before the row
        // and warnings are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_FALSE(names().contains(QString::fromUtf8(name)));
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral("사이드·음료"), QStringLiteral("치킨"), QStringLiteral("피자"), QString()}));
    EXPECT_EQ(warnings.count(), 0);
}

TEST_F(CommSprEditTest, DeleteOnTheEmptyRowOrAnsweredNoDeletesNothing)
{
    frmCommSprEdit &frm = open();
    // Row 4 is the empty row, so F4 only asks to select a row first.
    m_frm->spList()->setActiveCell(1, 4);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(m_boxes->texts(), QStringList{QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요.")});

    m_frm->spList()->setActiveCell(1, 3);
    // Answering No on row 3 deletes nothing: 8 classes above code 1 remain, the grid keeps 4 rows
    // and returns to normal mode.
    m_boxes->answerNext(platform::IdNo);
    QTest::keyClick(frm.spList(), Qt::Key_F4);
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_prodclass WHERE code > 1"), "8");
    EXPECT_EQ(sheet().maxRows(), 4);
    EXPECT_EQ(m_frm->spList()->operationMode(), spread::OperationMode::Normal);
}

TEST_F(CommSprEditTest, ReloadKeepsTheActiveRowNumberOrFallsBackToTheFirst)
{
    frmCommSprEdit &frm = open();
    struct Case {
        int activeBefore;
        int activeAfter;
    };
    // Rows 2 and 3 stay active after F5; the empty row 4 falls back to row 1.
    for (Case c : {Case{2, 2}, Case{3, 3}, Case{4, 1}}) {
        frm.spList()->setActiveCell(1, c.activeBefore);
        QTest::keyClick(frm.spList(), Qt::Key_F5);
        EXPECT_EQ(frm.spList()->activeRow(), c.activeAfter) << c.activeBefore;
        EXPECT_EQ(sheet().maxRows(), 4);
    }
}

TEST_F(CommSprEditTest, AStoreWithoutClassesGetsTheNoticeAndTheEmptyRow)
{
    // A new store: its row is there, no class yet.
    ASSERT_TRUE(m_db.exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (77, '099077', 1, 'new')"));
    g_iOfficeCode = 77;
    open();
    EXPECT_EQ(sheet().maxRows(), 1);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("검색된 결과가 없습니다.")});
    typeName(1, QStringLiteral("첫 분류"));
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_prodclass WHERE c_office = 77"), "1");
}

TEST_F(CommSprEditTest, PrintAndExcelHandOverTheGrid)
{
    CreateSpreadPreview(g_sAppTitle);
    g_sPrintHeadLeft = QStringLiteral("강남점");
    frmCommSprEdit &frm = open();
    bool previewShown = false;
    // The timer fires once the preview's modal loop runs; it records whether the preview is
    // visible and rejects it so the key click returns.
    QTimer::singleShot(0, [&] {
        FrmSPPrint_Preview *w = FrmSPPrint_Preview::instance();
        previewShown = w && w->isVisible();
        if (w)
            w->reject();
    });
    QTest::keyClick(frm.spList(), Qt::Key_F7);
    ReleaseSpreadPreview();
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(g_oPrintSpread, frm.spList());
    EXPECT_EQ(g_sPrintRegKey, QStringLiteral("frmCommSprEdit"));
    const spread::PrintSettings &ps = sheet().printSettings();
    // Margins are in twips, 1440 per inch: 0.8 inch is 1152 on the left.
    EXPECT_DOUBLE_EQ(ps.marginLeft, 0.8 * 1440);
    EXPECT_DOUBLE_EQ(ps.marginRight, 0.1 * 1440);
    EXPECT_DOUBLE_EQ(ps.marginTop, 0.5 * 1440);
    EXPECT_DOUBLE_EQ(ps.marginBottom, 0.5 * 1440);
    EXPECT_EQ(ps.orientation, 1);
    EXPECT_TRUE(ps.header.contains(QStringLiteral("상품분류 관리")));
    EXPECT_TRUE(ps.header.contains(QStringLiteral("강남점")));
    EXPECT_FALSE(ps.footer.isEmpty());

    // F8 exports the grid and opens one .xlsx file.
    QTest::keyClick(frm.spList(), Qt::Key_F8);
    ASSERT_EQ(m_opened->files.size(), 1);
    EXPECT_TRUE(m_opened->files[0].endsWith(QStringLiteral(".xlsx")));
    // The export leaves the names editable.
    EXPECT_TRUE(sheet().isEditable(1, 1));
}

TEST_F(CommSprEditTest, NamesThatAreNotPlainIdentifiersNeverReachTheDatabase)
{
    m_frm = std::make_unique<frmCommSprEdit>();
    // A table name carrying a second statement makes SetFormMode report an error naming itself;
    // typing then stores nothing, and t_product keeps its 16 rows.
    m_frm->SetFormMode(QStringLiteral("x"), QStringLiteral("t_prodclass; DROP TABLE t_product"), QStringLiteral("code"),
                       QStringLiteral("mname"));
    m_frm->show();
    EXPECT_TRUE(m_boxes->lastText().contains(QStringLiteral("in procedure SetFormMode of Form frmCommSprEdit")));
    typeName(1, QStringLiteral("x"));
    EXPECT_EQ(sheet().text(1, 1), QString());
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product"), "16");
}

} // namespace

// The classes cannot be read (the path to the server broke or went silent
// there, and stays down), at the opening or at F5: one box, no rows and no
// empty row to type a class into (every name would pass for new), no
// "nothing found", and the box going away reads nothing more; F5 once the
// path is back lists them with the empty row.
TEST_F(CommSprEditTest, ClassesThatCannotBeReadOfferNoRowToTypeANewOneInto)
{
    // The connection is reopened through the UnreadablePath port; port 0 would mean the path could
    // not be set up.
    UnreadablePath path(TestDatabase::port());
    ASSERT_NE(path.port(), 0);
    DBClose();
    ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), m_db.name(), "", false,
                       path.port()));
    const QStringList listed{QStringLiteral("사이드·음료"), QStringLiteral("치킨"), QStringLiteral("피자"), QString()};
    const QString notRead = QStringLiteral("box: ") + LostConnectionNotReadText();
    // Every way of breaking the path listed for that moment runs once at the opening and once at
    // F5.
    for (const bool atOpening : {true, false}) {
        SCOPED_TRACE(atOpening ? "at the opening" : "at F5");
        for (const UnreadablePath::How how : UnreadablePath::ways(atOpening)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            if (!atOpening) {
                // For the F5 case the window is opened while the path still passes, and lists the
                // classes normally.
                open();
                ASSERT_EQ(names(), listed);
            }
            m_launches->started.clear();
            {
                // Real boxes are shown, and the script clicks 확인 on the one that opens; opened()
                // lists its text, and unused() of 0 means the click was used.
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                script.then({modal::click(QStringLiteral("확인"))});
                // Breaks the path when the statement reading the class table goes through.
                path.at(how, "FROM `t_prodclass`");
                if (atOpening)
                    open();
                else
                    modal::press(m_frm->spList(), Qt::Key_F5);
                EXPECT_EQ(script.opened(), QStringList{notRead});
                EXPECT_EQ(script.unused(), 0);
            }
            EXPECT_EQ(sheet().maxRows(), 0);
            EXPECT_TRUE(notices().isEmpty());

            // After passAgain, F5 lists the classes with the empty row and no box; the window is
            // then dropped so the next round opens a fresh one.
            path.passAgain();
            QTest::keyClick(m_frm->spList(), Qt::Key_F5);
            EXPECT_EQ(names(), listed);
            EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
            m_frm.reset();
        }
    }
}
