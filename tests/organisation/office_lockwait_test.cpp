// A new store with an automatic code whose branch's row another workstation
// holds: the save waits for the holder in tries of about a second, the code
// lock let go of between them, and goes through once the holder lets go;
// held past the session's usual wait, it ends with the one lock-conflict
// box (never the server's own) and nothing saved.
#include "officefixture.h"

#include "database/lockretry.h"
#include "organisation/ui/fboffice2_admin.h"
#include "organisation/ui/fboffice2_save.h"
#include "support/lockretrywatch.h"
#include "support/modalscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace officetest;

namespace {

const QString kDialog = q("fBOffice2_Save: 가맹점등록 - 『신규등록』");
// The store the save makes: 서울지사's next automatic code.
const QByteArray kSaved = "SELECT COUNT(*) FROM office WHERE mname = 'NEWSHOP' AND c_loffice = 2 AND mcode = '010003'";

class StoreLockWait : public OfficeDbTest {
protected:
    void SetUp() override
    {
        OfficeDbTest::SetUp();
        ASSERT_TRUE(holder.ok()) << holder.error().toStdString();
        loginAs(kSeoul);
        // Another workstation holds 서울지사's row.
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_TRUE(holder.exec("SELECT code FROM local_office WHERE code = 2 FOR UPDATE"));
    }
    void TearDown() override
    {
        holder.exec("ROLLBACK");
        list.reset();
        OfficeDbTest::TearDown();
    }

    // The dialog's visit: the name typed as a person types it, 저장 clicked.
    static void typeTheSave(modal::Script &script)
    {
        script.then({modal::run([](QWidget *window) {
            auto *d = qobject_cast<fBOffice2_Save *>(window);
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->chkAuto()->isChecked());
            ASSERT_EQ(d->cmbOffice()->currentText(), q("서울지사"));
            d->htField(1)->setFocus();
            QTest::keyClicks(d->htField(1), QStringLiteral("NEWSHOP"));
            QTest::mouseClick(d->btnSave(), Qt::LeftButton);
        })});
    }
    // 신규 clicked in the store list; returns once the dialog has closed.
    void openTheDialog()
    {
        list = std::make_unique<fBOffice2_Admin>();
        list->show();
        QApplication::setActiveWindow(list.get());
        QTest::mouseClick(list->btnRecAdd(), Qt::LeftButton);
    }

    TestDatabase holder{db, TestDatabase::Session{}};
    WatchedRetryWait wait;
    std::unique_ptr<fBOffice2_Admin> list;
};

} // namespace

TEST_F(StoreLockWait, ANewStoreHeldUpByItsBranchGoesThroughOnceTheHolderLetsGo)
{
    wait.onPause = [this](int n) {
        if (n == 2) {
            EXPECT_TRUE(holder.exec("ROLLBACK"));
        }
    };
    modal::ScopedRealMessageBoxes real;
    modal::Script script;
    typeTheSave(script);
    openTheDialog();
    EXPECT_EQ(script.opened(), QStringList{kDialog}) << "no box";
    EXPECT_EQ(db.value(kSaved), "1");
    EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
    EXPECT_GE(wait.pauses, 2);
    EXPECT_TRUE(wait.waitCursorAtEachPause);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(db.value("SELECT IS_FREE_LOCK(CONCAT(DATABASE(), '.code.office'))"), "1");
}

// Held past the usual wait (3 s here): between tries the code lock is free
// for another workstation's draw; at the end one box, the payments' own,
// and no store.
TEST_F(StoreLockWait, AHolderPastTheUsualWaitEndsTheSaveWithOneBoxAndNothingSaved)
{
    ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3"));
    TestDatabase drawer(db, TestDatabase::Session{});
    bool codeLockFreeBetweenTries = false;
    wait.onPause = [&](int n) {
        if (n == 1)
            codeLockFreeBetweenTries = drawer.value("SELECT IS_FREE_LOCK(CONCAT(DATABASE(), '.code.office'))") == "1";
    };
    QElapsedTimer t;
    qint64 toldAfter = -1;
    modal::ScopedRealMessageBoxes real;
    modal::Script script;
    typeTheSave(script);
    script.then({modal::run([&](QWidget *) { toldAfter = t.elapsed(); }), modal::click(q("확인"))});
    t.start();
    openTheDialog();
    EXPECT_EQ(script.opened(), (QStringList{kDialog, QStringLiteral("box: ") + LockConflictText()}));
    EXPECT_EQ(script.unused(), 0);
    EXPECT_GE(toldAfter, 2500);
    EXPECT_LT(toldAfter, 20000) << "the usual wait, not the server's";
    EXPECT_TRUE(codeLockFreeBetweenTries);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM office WHERE mname = 'NEWSHOP'"), "0");
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_EQ(db.value("SELECT IS_FREE_LOCK(CONCAT(DATABASE(), '.code.office'))"), "1");
}
