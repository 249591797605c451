// A user's save that meets a row another workstation holds (the store's,
// or the user's own): the save waits for the holder in tries of about a
// second, letting go of the store between them, so the store's tills go on
// paying meanwhile; held past the session's usual wait, it ends with the
// one lock-conflict box and nothing saved.
#include "user_testsupport.h"

#include "controls/spread/spreadgrid.h"
#include "database/lockretry.h"
#include "grid/spreadhelpers.h"
#include "organisation/ui/fbuser_admin.h"
#include "organisation/ui/fbuser_save.h"
#include "support/lockretrywatch.h"
#include "support/modalscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// 마포점 (store 3) and its user MAPO (code 5).
const QByteArray kStoreRow = "SELECT code FROM office WHERE code = 3 FOR UPDATE";
const QByteArray kMapoRow = "SELECT code FROM local_user WHERE code = 5 FOR UPDATE";

// A save as a person makes it: the list's button opens the dialog, the
// fields are typed, 저장 is clicked.
struct UserSave {
    const char *name;
    const char *login;
    bool edit; // MAPO edited, else a new user of 마포점 with an automatic code
    QString dialog; // how the script writes the dialog down
    QByteArray saved; // counts 1 once the save is stored
};

const UserSave kSaves[] = {
    {"a new user of the store, automatic code", "SEOUL", false,
     q("fBUser_Save: 사용자등록 - 『신규등록』"),
     "SELECT COUNT(*) FROM local_user WHERE loginid = 'NEWMAPO' AND c_office = 3 AND mcode = '000006'"},
    {"the store's user edited", "ADMIN", true, q("fBUser_Save: 사용자등록 - 『수정』"),
     "SELECT COUNT(*) FROM local_user WHERE code = 5 AND bigo = 'held'"},
};

class UserLockWait : public UserDbTest {
protected:
    void SetUp() override
    {
        UserDbTest::SetUp();
        ASSERT_TRUE(holder.ok()) << holder.error().toStdString();
    }
    void TearDown() override
    {
        holder.exec("ROLLBACK");
        list.reset();
        UserDbTest::TearDown();
    }

    // Another workstation takes the row and keeps it until letGo().
    void hold(const QByteArray &lockingRead)
    {
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_TRUE(holder.exec(lockingRead)) << holder.error().toStdString();
        held = true;
    }
    void letGo()
    {
        if (held) {
            EXPECT_TRUE(holder.exec("ROLLBACK"));
        }
        held = false;
    }

    // The dialog's visit: the save typed as a person types it, then 저장
    // clicked (clicked, when given, started then).
    static void typeTheSave(const UserSave &s, modal::Script &script, QElapsedTimer *clicked = nullptr)
    {
        script.then({modal::run([&s, clicked](QWidget *window) {
            auto *d = qobject_cast<fBUser_Save *>(window);
            ASSERT_NE(d, nullptr);
            if (s.edit) {
                typeInto(d->htField(6), "held");
            } else {
                ASSERT_TRUE(d->chkAuto()->isChecked());
                d->cmbBranch()->setFocus();
                QTest::keyClick(d->cmbBranch(), Qt::Key_Down); // 가맹점사용자
                d->cmbOffice2()->setFocus();
                QTest::keyClick(d->cmbOffice2(), Qt::Key_End); // 마포점
                ASSERT_EQ(d->cmbOffice2()->currentText(), q("마포점"));
                typeInto(d->htField(1), "NEWMAPO");
            }
            if (clicked)
                clicked->start();
            QTest::mouseClick(d->btnSave(), Qt::LeftButton);
        })});
    }
    // Opens the list as the save's login and clicks the button that opens
    // the dialog (on MAPO's row for an edit); returns once it has closed.
    void openTheDialog(const UserSave &s)
    {
        logInAs(s.login);
        list = std::make_unique<fBUser_Admin>();
        list->show();
        QApplication::setActiveWindow(list.get());
        if (!s.edit) {
            QTest::mouseClick(list->btnRecAdd(), Qt::LeftButton);
            return;
        }
        const int row = rowOf(QStringLiteral("MAPO"));
        ASSERT_GT(row, 0);
        list->spList()->setActiveCell(1, row);
        QTest::mouseClick(list->btnRecEdit(), Qt::LeftButton);
    }

    static void typeInto(QLineEdit *field, const char *text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    int rowOf(const QString &loginid)
    {
        for (int r = 1; r <= list->spList()->sheet()->maxRows(); ++r)
            if (GetSpreadText(list->spList(), 5, r) == loginid)
                return r;
        return 0;
    }

    TestDatabase holder{db, TestDatabase::Session{}};
    bool held = false;
    WatchedRetryWait wait;
    std::unique_ptr<fBUser_Admin> list;
};

} // namespace

// Held by another workstation when 저장 is clicked, the store's row is let
// go of after the save's second try: the save goes through with only its
// notice, under the wait cursor meanwhile.
TEST_F(UserLockWait, ASaveHeldUpByItsStoreGoesThroughOnceTheHolderLetsGo)
{
    for (const UserSave &s : kSaves) {
        SCOPED_TRACE(s.name);
        launcher->started.clear();
        wait.reset();
        hold(kStoreRow);
        wait.onPause = [this](int n) {
            if (n == 2)
                letGo();
        };
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        typeTheSave(s, script);
        openTheDialog(s);
        letGo();
        EXPECT_EQ(script.opened(), QStringList{s.dialog}) << "no box";
        EXPECT_EQ(script.unused(), 0);
        EXPECT_EQ(db.value(s.saved), "1");
        EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
        EXPECT_GE(wait.pauses, 2);
        EXPECT_TRUE(wait.waitCursorAtEachPause);
        EXPECT_EQ(wait.ends, 1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is back";
        list.reset();
    }
}

// The user's own row held elsewhere: the save waits for it holding no
// store. Each time it is seen waiting, a till of the store takes the
// store's row at once (NOWAIT), as a payment would find it free; after the
// last look the holder lets go and the save goes through.
TEST_F(UserLockWait, WhileASaveWaitsTheStoresTillsPayWithinAboutASecond)
{
    constexpr int kLooks = 8;
    const UserSave &edit = kSaves[1];
    hold(kMapoRow);
    TakenAtOnceMeanwhile till(db, g_oMySQL[0]->thread_id(), "%FROM local_user WHERE code = 5 FOR UPDATE", kStoreRow,
                              kLooks, [this] { holder.exec("ROLLBACK"); });
    modal::ScopedRealMessageBoxes real;
    modal::Script script;
    typeTheSave(edit, script);
    openTheDialog(edit);
    ASSERT_TRUE(till.finishes());
    held = false;
    EXPECT_EQ(till.seen(), kLooks) << till.error().toStdString();
    EXPECT_EQ(till.taken(), kLooks) << "the store's row was free at every look: " << till.error().toStdString();
    EXPECT_EQ(script.opened(), QStringList{edit.dialog});
    EXPECT_EQ(db.value(edit.saved), "1");
    EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
    EXPECT_TRUE(wait.waitCursorAtEachPause);
}

// Held past the session's usual wait (3 s here): the one lock-conflict box,
// once, after that wait, never a server error box; nothing is saved and the
// dialog stays open.
TEST_F(UserLockWait, AHolderPastTheUsualWaitEndsTheSaveWithOneBoxAndNothingSaved)
{
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3"));
    for (const UserSave &s : kSaves) {
        SCOPED_TRACE(s.name);
        launcher->started.clear();
        hold(kStoreRow);
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        QElapsedTimer t;
        qint64 toldAfter = -1;
        bool dialogOpenUnderTheBox = false;
        typeTheSave(s, script, &t);
        script.then({modal::run([&](QWidget *) {
                         toldAfter = t.elapsed();
                         dialogOpenUnderTheBox = list->dialog()->isVisible();
                     }),
                     modal::click(q("확인"))});
        openTheDialog(s);
        letGo();
        EXPECT_EQ(script.opened(), (QStringList{s.dialog, QStringLiteral("box: ") + LockConflictText()}));
        EXPECT_EQ(script.unused(), 0);
        EXPECT_GE(toldAfter, 2500);
        EXPECT_LT(toldAfter, 20000) << "the usual wait, not the server's";
        EXPECT_TRUE(dialogOpenUnderTheBox);
        EXPECT_EQ(db.value(s.saved), "0");
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM local_user"), "6");
        EXPECT_TRUE(notices().isEmpty());
        list.reset();
    }
}
