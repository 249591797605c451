// A read that could not be made is no answer. The record windows' reads
// meet a path to the server that broke or went silent and stays down: the
// layer's one box says nothing was read, and the window does nothing on
// it. A list or a picker shows no rows and no "검색된 결과가 없습니다."; a
// record dialog whose record or lists were not read does not open (its
// empty fields would pass for the record, and a save would write them); a
// delete whose reference count was not made asks nothing and deletes
// nothing; a login id whose check was not made is neither taken nor free.
// Once the path is back the same key works as usual.
#include "common/appstate.h"
#include "common/popupnote.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "database/lockretry.h"
#include "database/moddbmscomn.h"
#include "database/modmysqlfunc.h"
#include "grid/commedit/frmcommspredit.h"
#include "organisation/ui/fboffice2_admin.h"
#include "organisation/ui/fboffice2_search.h"
#include "organisation/ui/fboffice_admin.h"
#include "organisation/ui/fboffice_search.h"
#include "organisation/ui/fbuser_admin.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "records/ui/fbcust_admin.h"
#include "records/ui/fbprod_admin.h"
#include "records/ui/fbprod_search.h"
#include "shell/ui/recorddialogbase.h"
#include "shell/ui/recordlistbase.h"
#include "support/connecteddb.h"
#include "support/modalscript.h"
#include "support/noticetexts.h"
#include "support/qtext.h"
#include "support/qtprint.h"
#include "support/settingsfolder.h"
#include "support/testdb.h"
#include "support/unreadablepath.h"
#include "recordkinds.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const UnreadablePath::How kWays[] = {UnreadablePath::Cut, UnreadablePath::Silent};

QString notRead()
{
    return QStringLiteral("box: ") + LostConnectionNotReadText();
}

class ReadFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        ASSERT_NE(path.port(), 0);
        LogInAsAdministrator();
        // Code 3 of each kind is worked on; the products are the
        // administrator's store's (1).
        ASSERT_NO_FATAL_FAILURE(InsertRecordKinds(db, 1));
        ASSERT_TRUE(connectTestDatabase(db, *recorder, path.port()));
        ResetPopupNoteState();
        launches->present.insert(NoticeProgramPath());
    }
    void TearDown() override
    {
        window.reset();
        DBClose();
        ResetPopupNoteState();
    }

    void exec(const QByteArray &sql) { ASSERT_TRUE(db.exec(sql)) << sql.constData() << db.error().toStdString(); }

    // Shows the window made by open and gives its grid.
    spread::SpreadGrid *show(const std::function<QWidget *()> &open)
    {
        window.reset(open());
        window->show();
        return window->findChild<spread::SpreadGrid *>(QStringLiteral("spList"));
    }
    // The same with the row of record 3 the active one, once listed; null
    // when it is not listed.
    spread::SpreadGrid *showOnRecord3(const std::function<QWidget *()> &open)
    {
        spread::SpreadGrid *grid = show(open);
        if (!grid || !QTest::qWaitFor([grid] { return grid->sheet()->maxRows() > 0; }, 20000))
            return nullptr;
        spread::SpreadModel *m = grid->sheet();
        for (int r = 1; r <= m->maxRows(); ++r) {
            if (m->text(m->maxCols(), r).toInt() == 3) {
                grid->setActiveCell(1, r);
                grid->setFocus();
                return grid;
            }
        }
        return nullptr;
    }
    // A key pressed on the grid while the path is down at statement, as
    // `how` says: the window the key opens first (a question) gets the
    // steps of `first`, the box its click on 확인. Gives what opened.
    QStringList pressUnread(spread::SpreadGrid *grid, int key, UnreadablePath::How how, const QByteArray &statement,
                            std::vector<modal::Step> first = {})
    {
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        const bool asks = !first.empty();
        first.insert(first.begin(), modal::releaseKey(key));
        if (asks) {
            script.then(first);
            script.then({modal::click(q("확인"))});
        } else {
            first.push_back(modal::click(q("확인")));
            script.then(first);
        }
        path.at(how, statement);
        modal::press(grid, key);
        EXPECT_EQ(script.unused(), 0);
        return script.opened();
    }

    QStringList notices() { return startedNoticeTexts(*launches); }
    QByteArray value(const QByteArray &sql) { return db.value(sql); }

    TestDatabase db{TestDatabase::SchemaOnly};
    UnreadablePath path{TestDatabase::port()};
    platform::ScopedMessageRecorder recorder;
    platform::ScopedLaunchRecorder launches;
    ScopedSettingsFolder settings;
    std::unique_ptr<QWidget> window;
};

// The windows with a list of records, and the statement of their read.
struct ListCase {
    const char *name;
    std::function<QWidget *()> open;
    QByteArray statement;
};

const ListCase kLists[] = {
    {"customer list", [] { return new fBCust_Admin; }, "SELECT c.mcode, c.hid"},
    {"product list", [] { return new fBProd_Admin; }, "t_prodclass.mname AS pcname"},
    {"branch list", [] { return new fBOffice_Admin; }, "SELECT mcode, mname, ceoname, comno"},
    {"store list", [] { return new fBOffice2_Admin; }, "office.mstate"},
    {"user list", [] { return new fBUser_Admin; }, "local_user.branch, local_office.mname AS lname"},
    {"product picker", [] { return new fBProd_Search; }, "sprice, bigo FROM t_product"},
    {"branch picker", [] { return new fBOffice_Search; }, "tel, hp, bigo, code FROM local_office"},
    {"store picker", [] { return new fBOffice2_Search; }, "office.comno, office.tel, office.bigo"},
};

} // namespace

// F5 in a list or a picker whose read cannot be made: one box, no rows
// (the rows read before are gone, as the list is not known now) and no
// "nothing found"; F5 once the path is back lists them again.
TEST_F(ReadFailureTest, AListOrPickerThatCannotReadShowsNoRowsAndNoNotice)
{
    for (const ListCase &c : kLists) {
        SCOPED_TRACE(c.name);
        for (const UnreadablePath::How how : UnreadablePath::ways(&c == kLists)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            spread::SpreadGrid *grid = show(c.open);
            ASSERT_NE(grid, nullptr);
            // Listed first (a picker lists on F5 only).
            modal::press(grid, Qt::Key_F5);
            const int rows = grid->sheet()->maxRows();
            ASSERT_GT(rows, 0);
            launches->started.clear();
            EXPECT_EQ(pressUnread(grid, Qt::Key_F5, how, c.statement), QStringList{notRead()});
            EXPECT_EQ(grid->sheet()->maxRows(), 0);
            EXPECT_TRUE(notices().isEmpty()) << notices().join(QLatin1Char('|')).toStdString();

            path.passAgain();
            modal::press(grid, Qt::Key_F5);
            EXPECT_EQ(grid->sheet()->maxRows(), rows);
            EXPECT_TRUE(recorder->shown.isEmpty()) << recorder->lastText().toStdString();
            window.reset();
        }
    }
}

namespace {

// A record dialog opened from its list by a key, and a read it stands on.
struct DialogCase {
    const char *name;
    std::function<QWidget *()> open;
    int key; // Enter edits record 3, F2 adds one
    QByteArray statement;
    QByteArray unchanged; // what the record holds, before and after
};

const DialogCase kDialogs[] = {
    {"customer, its record", [] { return new fBCust_Admin; }, Qt::Key_Return, "SELECT * FROM t_customer WHERE code",
     "SELECT CONCAT(mcode, name, nickname) FROM t_customer WHERE code = 3"},
    {"product, its record", [] { return new fBProd_Admin; }, Qt::Key_Return, "SELECT * FROM t_product WHERE code",
     "SELECT CONCAT(mcode, c_office, c_prodclass, mname) FROM t_product WHERE code = 3"},
    {"product, its store list", [] { return new fBProd_Admin; }, Qt::Key_Return,
     "SELECT mname, code FROM office WHERE code = 1",
     "SELECT CONCAT(mcode, c_office, c_prodclass, mname) FROM t_product WHERE code = 3"},
    {"product, its classes", [] { return new fBProd_Admin; }, Qt::Key_Return, "SELECT mname, code FROM t_prodclass",
     "SELECT CONCAT(mcode, c_office, c_prodclass, mname) FROM t_product WHERE code = 3"},
    {"new product, its classes", [] { return new fBProd_Admin; }, Qt::Key_F2, "SELECT mname, code FROM t_prodclass",
     "SELECT COUNT(*) FROM t_product"},
    {"branch, its record", [] { return new fBOffice_Admin; }, Qt::Key_Return, "SELECT * FROM local_office WHERE code",
     "SELECT CONCAT(mcode, mname) FROM local_office WHERE code = 3"},
    {"store, its record", [] { return new fBOffice2_Admin; }, Qt::Key_Return, "SELECT * FROM office WHERE code",
     "SELECT CONCAT(mcode, c_loffice, mname) FROM office WHERE code = 3"},
    {"store, the branch list", [] { return new fBOffice2_Admin; }, Qt::Key_Return,
     "SELECT mname, code FROM local_office", "SELECT CONCAT(mcode, c_loffice, mname) FROM office WHERE code = 3"},
    {"new store, the branch list", [] { return new fBOffice2_Admin; }, Qt::Key_F2,
     "SELECT mname, code FROM local_office", "SELECT COUNT(*) FROM office"},
    {"user, its record", [] { return new fBUser_Admin; }, Qt::Key_Return, "bigo FROM local_user WHERE code",
     "SELECT CONCAT(mcode, branch, c_office, c_loffice, loginid) FROM local_user WHERE code = 3"},
    {"user, the branch list", [] { return new fBUser_Admin; }, Qt::Key_Return, "SELECT mname, code FROM local_office",
     "SELECT CONCAT(mcode, branch, c_office, c_loffice, loginid) FROM local_user WHERE code = 3"},
    {"user, the stores of its branch", [] { return new fBUser_Admin; }, Qt::Key_Return,
     "SELECT mname, code FROM office WHERE code <> 1 AND c_loffice = 2",
     "SELECT CONCAT(mcode, branch, c_office, c_loffice, loginid) FROM local_user WHERE code = 3"},
};

} // namespace

// A dialog that would show empty fields or lists for what it could not
// read never opens: a save from it would write them over the record (an
// administrator's save of a user checks no field at all). The same key
// once the path is back opens it.
TEST_F(ReadFailureTest, ARecordDialogWhoseRecordOrListsCannotBeReadDoesNotOpen)
{
    for (const DialogCase &c : kDialogs) {
        SCOPED_TRACE(c.name);
        for (const UnreadablePath::How how : UnreadablePath::ways(&c == kDialogs)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            spread::SpreadGrid *grid = showOnRecord3(c.open);
            ASSERT_NE(grid, nullptr);
            const QByteArray before = value(c.unchanged);
            auto *list = static_cast<RecordListBase *>(window.get());
            EXPECT_EQ(pressUnread(grid, c.key, how, c.statement), QStringList{notRead()});
            EXPECT_FALSE(list->dialog()->isVisible());
            EXPECT_EQ(value(c.unchanged), before);

            path.passAgain();
            {
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                script.then({modal::releaseKey(c.key), modal::key(Qt::Key_Escape)});
                modal::press(grid, c.key);
                ASSERT_EQ(script.opened().size(), 1);
                EXPECT_TRUE(script.opened().first().startsWith(list->dialog()->objectName() + QLatin1Char(':')))
                    << script.opened().first().toStdString();
            }
            EXPECT_TRUE(recorder->shown.isEmpty()) << recorder->lastText().toStdString();
            window.reset();
        }
    }
}

namespace {

// A delete guarded by a reference count, and the count's statement.
struct DeleteCase {
    const char *name;
    std::function<QWidget *()> open;
    QByteArray table;
    QByteArray statement;
};

const DeleteCase kDeletes[] = {
    {"customer, its sales", [] { return new fBCust_Admin; }, "t_customer", "FROM t_sale WHERE c_customer = 3"},
    {"product, its sale lines", [] { return new fBProd_Admin; }, "t_product", "FROM t_saledetail WHERE c_product = 3"},
    {"branch, its stores", [] { return new fBOffice_Admin; }, "local_office", "FROM office WHERE c_loffice = 3"},
    {"store, its users", [] { return new fBOffice2_Admin; }, "office", "FROM local_user WHERE c_office = 3"},
    {"user, the tables of repairs", [] { return new fBUser_Admin; }, "local_user", "information_schema.TABLES"},
};

} // namespace

// A reference count that was not made is no "nothing refers to it": the
// delete asks nothing and deletes nothing.
TEST_F(ReadFailureTest, ADeleteWhoseReferenceCountCannotBeMadeAsksNothingAndDeletesNothing)
{
    for (const DeleteCase &c : kDeletes) {
        SCOPED_TRACE(c.name);
        for (const UnreadablePath::How how : UnreadablePath::ways(&c == kDeletes)) {
            SCOPED_TRACE(UnreadablePath::name(how));
            spread::SpreadGrid *grid = showOnRecord3(c.open);
            ASSERT_NE(grid, nullptr);
            const int rows = grid->sheet()->maxRows();
            EXPECT_EQ(pressUnread(grid, Qt::Key_F4, how, c.statement), QStringList{notRead()});
            EXPECT_EQ(value("SELECT COUNT(*) FROM " + c.table + " WHERE code = 3"), "1");
            EXPECT_EQ(grid->sheet()->maxRows(), rows);
            EXPECT_TRUE(notices().isEmpty());
            EXPECT_TRUE(recorder->shown.isEmpty()) << recorder->lastText().toStdString();
            path.passAgain();
            window.reset();
        }
    }
}

// The code/name editor counts a class's products in the delete's own
// scope, after its question: the scope tells the loss, and no second box
// says the class could not be deleted.
TEST_F(ReadFailureTest, AClassWhoseProductsCannotBeCountedIsKeptWithOneBox)
{
    for (const UnreadablePath::How how : kWays) {
        SCOPED_TRACE(UnreadablePath::name(how));
        // The editor lists once it is active.
        spread::SpreadGrid *grid = showOnRecord3([] {
            auto *w = new frmCommSprEdit;
            w->SetFormMode(q("상품분류 관리"), QStringLiteral("t_prodclass"), QStringLiteral("code"),
                           QStringLiteral("mname"), QStringLiteral("code > 1 AND c_office = 1"));
            return w;
        });
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(pressUnread(grid, Qt::Key_F4, how, "FROM t_product WHERE c_prodclass = 3",
                              {modal::click(q("예(&Y)"))}),
                  (QStringList{QStringLiteral("box: ") + q("선택된 자료를 정말로 삭제 하시겠습니까?"),
                               QStringLiteral("box: ") + LostConnectionNotSavedText()}));
        EXPECT_EQ(value("SELECT COUNT(*) FROM t_prodclass WHERE code = 3"), "1");
        EXPECT_EQ(grid->sheet()->maxRows(), 3);
        EXPECT_TRUE(recorder->shown.isEmpty()) << recorder->lastText().toStdString();
        path.passAgain();
        window.reset();
    }
}

// A new user's id whose check is not made: F2 (which checks on leaving
// the field and again on saving) tells it once, the id stays as typed and
// nothing is saved; once the path is back F2 saves.
TEST_F(ReadFailureTest, ALoginIdWhoseCheckCannotBeMadeIsNeitherTakenNorFree)
{
    for (const UnreadablePath::How how : kWays) {
        SCOPED_TRACE(UnreadablePath::name(how));
        spread::SpreadGrid *grid = show([] { return new fBUser_Admin; });
        ASSERT_NE(grid, nullptr);
        const QByteArray users = value("SELECT COUNT(*) FROM local_user");
        QString idAfter;
        bool openAfter = false;
        {
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            script.then({modal::releaseKey(Qt::Key_F2), modal::run([&](QWidget *dialog) {
                             auto *id = dialog->findChild<QLineEdit *>(QStringLiteral("htField_1"));
                             ASSERT_NE(id, nullptr);
                             id->setFocus();
                             QTest::keyClicks(id, QStringLiteral("NEWID"));
                             path.at(how, "FROM local_user WHERE loginid = 'NEWID'");
                         }),
                         modal::key(Qt::Key_F2), modal::run([&](QWidget *dialog) {
                             idAfter = dialog->findChild<QLineEdit *>(QStringLiteral("htField_1"))->text();
                             openAfter = dialog->isVisible();
                             path.passAgain();
                         }),
                         modal::key(Qt::Key_F2)});
            script.then({modal::click(q("확인"))});
            modal::press(grid, Qt::Key_F2);
            ASSERT_EQ(script.opened().size(), 2);
            EXPECT_EQ(script.opened().at(1), notRead());
            EXPECT_EQ(script.unused(), 0);
        }
        EXPECT_EQ(idAfter, QStringLiteral("NEWID"));
        EXPECT_TRUE(openAfter) << "the dialog stays open";
        EXPECT_EQ(value("SELECT COUNT(*) FROM local_user WHERE loginid = 'NEWID'"), "1") << "saved once the path is back";
        EXPECT_EQ(value("SELECT COUNT(*) FROM local_user"), QByteArray::number(users.toInt() + 1));
        EXPECT_TRUE(recorder->shown.isEmpty()) << recorder->lastText().toStdString();
        exec("DELETE FROM local_user WHERE loginid = 'NEWID'");
        window.reset();
    }
}
