/*
 * Tests the data backup launcher. GetBackUpParam and BackUpKindName map a backup kind to the
 * program argument and to the name shown. ExecBackUp checks that the backup program exists and
 * asks for confirmation unless told not to. It then stores the database path under the Backup
 * settings, closes the other windows and starts the program, at most once per run. Recorders take
 * the place of process launching and message boxes, and ResetBackUpState clears the started flag
 * around each test.
 */
#include "common/ui/backup.h"

#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/ui/formregistry.h"
#include "support/qtext.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Reads back the database path that ExecBackUp writes.
QString storedPath()
{
    return platform::settings::get("Backup", q("DB경로"), q("경로"));
}

class BackUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = "FennaroVadidezu";
        // The started flag and the stored path both outlive a test, so each test clears them
        // first.
        ResetBackUpState();
        platform::settings::remove("Backup", q("DB경로"));
    }
    void TearDown() override { ResetBackUpState(); }

    platform::ScopedLaunchRecorder launcher;
    platform::ScopedMessageRecorder boxes;
};
} // namespace

TEST(BackUpKinds, ArgumentAndName)
{
    struct Case {
        long kind;
        const char *param;
        const char *name;
    };
    // Kinds 1, 2 and 3 each have their own argument, and kind 3 shares the name 하드 with kind 0.
    // Any other kind, negative included, passes no argument and is also named 하드.
    const Case cases[] = {{0, "", "하드"}, {1, "SERVERUP", "서버"}, {2, "AS", "AS"},
                          {3, "HDDAUTO", "하드"}, {4, "", "하드"}, {-1, "", "하드"}};
    for (const Case &c : cases) {
        EXPECT_EQ(GetBackUpParam(c.kind), QString::fromUtf8(c.param)) << c.kind;
        EXPECT_EQ(BackUpKindName(c.kind), QString::fromUtf8(c.name)) << c.kind;
    }
}

TEST_F(BackUpTest, MissingProgramSaysWhereItLooked)
{
    // No program is marked present, so the box names the path that was checked. Nothing is
    // started, stored or flagged.
    EXPECT_FALSE(ExecBackUp(0, false, QString(), "db1\\"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), q("데이터백업 프로그램을 찾을 수 없습니다.\r\n경로) ") + BackUpProgramPath());
    EXPECT_EQ(boxes->shown[0].title, "Vadidezu");
    EXPECT_TRUE(launcher->started.isEmpty());
    EXPECT_EQ(storedPath(), QString());
    EXPECT_FALSE(g_bBackUpStarted);
}

TEST_F(BackUpTest, DecliningWritesNothingAndClosesNothing)
{
    launcher->present << BackUpProgramPath();
    // A tracked window that would be closed if the user agreed.
    QPointer<QWidget> other = new QWidget;
    other->setObjectName("fBCust_Admin");
    FormRegistry::instance().track(other);
    boxes->answerNext(platform::IdNo);

    // Declining returns false before any step with lasting effects: no path is stored, no program
    // starts, and the other window stays open. The question's title carries the kind's name.
    EXPECT_FALSE(ExecBackUp(1, false, "frmMain", "db1\\"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].title, q("데이터 백업(서버)"));
    EXPECT_EQ(boxes->shown[0].text,
              q("안전한 백업을 위하여 현재 사용중인 FennaroVadidezu 프로그램을 종료합니다.\r\n계속하시겠습니까?"));
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Question);
    EXPECT_EQ(boxes->shown[0].defaultButton, 1);
    EXPECT_EQ(storedPath(), QString());
    EXPECT_TRUE(launcher->started.isEmpty());
    EXPECT_FALSE(other.isNull());
    delete other;
}

TEST_F(BackUpTest, StartsOncePerRun)
{
    launcher->present << BackUpProgramPath();
    boxes->answerNext(platform::IdYes);
    // Agreeing stores the given path and starts the program.
    EXPECT_TRUE(ExecBackUp(0, false, QString(), "192.168.0.10\\"));
    EXPECT_EQ(storedPath(), "192.168.0.10\\");
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started[0].program, BackUpProgramPath());
    EXPECT_TRUE(launcher->started[0].arguments.isEmpty()); // kind 0: no argument at all
    EXPECT_TRUE(g_bBackUpStarted);

    // The user stayed after all: a second request does nothing, says nothing.
    const qsizetype before = boxes->shown.size();
    EXPECT_FALSE(ExecBackUp(0, false, QString(), "other\\"));
    // Even with the question skipped and no path given, the started flag stops the call.
    EXPECT_FALSE(ExecBackUp(2, true, QString(), QString()));
    EXPECT_EQ(boxes->shown.size(), before);
    EXPECT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(storedPath(), "192.168.0.10\\");
}

TEST_F(BackUpTest, WithoutQuestionUnloadsOtherWindowsAndPassesTheKind)
{
    launcher->present << BackUpProgramPath();
    QPointer<QWidget> keep = new QWidget, other = new QWidget;
    keep->setObjectName("frmMain");
    other->setObjectName("fSSale");
    FormRegistry::instance().track(keep);
    FormRegistry::instance().track(other);

    // The window to keep is matched without regard to case. Kind 3 passes HDDAUTO, and no box
    // appears since the question is skipped.
    EXPECT_TRUE(ExecBackUp(3, true, "FRMMAIN", QString()));
    EXPECT_TRUE(boxes->shown.isEmpty());
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_EQ(launcher->started[0].arguments, QStringList{"HDDAUTO"});
    EXPECT_EQ(storedPath(), QString()); // no path given, none written
    // The other windows are deleted later, so the posted deletions are run before checking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
    EXPECT_FALSE(keep.isNull());
    delete keep;
}
