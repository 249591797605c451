/*
 * Covers the floating notice from both ends. It checks the argument format that joins text and
 * duration, and the launcher that starts the notice program beside the main program. It also
 * checks the FloatingNotice window itself and, when it has been built, the real program. Recorders
 * capture process starts and message boxes. ResetPopupNoteState clears the remembered result of
 * looking for the program, so each test starts without it.
 */
#include "common/ui/floatingnotice.h"
#include "common/popupnote.h"

#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/userpaths.h"
#include "support/qtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

TEST(PopupNote, ArgumentRoundTrip)
{
    struct Case {
        QString text;
        short duration;
        QString argument;
    };
    const Case cases[] = {
        {q("자료가 저장되었습니다."), 500, q("자료가 저장되었습니다./T500")},
        {q("a/Tb c"), 500, q("a/Tb c/T500")}, // a "/T" inside the text stays text
        {QString(), 7, "/T7"},
        {"x", -3, "x/T-3"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NoticeArgument(c.text, c.duration), c.argument);
        const NoticeRequest r = SplitNoticeArgument(c.argument);
        EXPECT_TRUE(r.hasDuration) << c.argument.toStdString();
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.duration, c.duration);
    }
    const NoticeRequest plain = SplitNoticeArgument(q("시간 없음"));
    EXPECT_FALSE(plain.hasDuration);
    EXPECT_EQ(plain.text, q("시간 없음"));
    // With no number after "/T" there is no duration, and the whole string stays text.
    const NoticeRequest junk = SplitNoticeArgument("abc/Tx");
    EXPECT_FALSE(junk.hasDuration);
    EXPECT_EQ(junk.text, "abc/Tx");
}

TEST(PopupNote, StartsTheProgramBesideUsWithOneArgument)
{
    ResetPopupNoteState();
    platform::ScopedLaunchRecorder launcher;
    platform::ScopedMessageRecorder boxes;
    const QString path = QDir(platform::paths::programFolder()).filePath("riroroz");
    EXPECT_EQ(NoticeProgramPath(), path);
    // Listing the path in present makes the recorder report the program as existing.
    launcher->present << path;

    ShowPopupNote(q("새사용자로 로그인하였습니다."), 500);
    // The extra arguments 1 and 16776960 do not reach the command line, which still holds only the
    // text and "/T500".
    ShowPopupNote(q("두 번째 알림 공백 포함"), 500, 1, 16776960);

    ASSERT_EQ(launcher->started.size(), 2);
    EXPECT_EQ(launcher->started[0].program, path);
    EXPECT_EQ(launcher->started[0].arguments, QStringList{q("새사용자로 로그인하였습니다./T500")});
    EXPECT_EQ(launcher->started[1].arguments, QStringList{q("두 번째 알림 공백 포함/T500")});
    EXPECT_TRUE(boxes->shown.isEmpty());

    // Found once, never looked for again: a later removal goes unnoticed.
    launcher->present.clear();
    ShowPopupNote("x", 500);
    // The third start happens even though the program is no longer listed.
    EXPECT_EQ(launcher->started.size(), 3);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST(PopupNote, MissingProgramIsReportedOncePerRun)
{
    ResetPopupNoteState();
    platform::ScopedLaunchRecorder launcher;
    platform::ScopedMessageRecorder boxes;

    ShowPopupNote(q("자료가 저장되었습니다."), 500);
    ASSERT_EQ(boxes->shown.size(), 1);
    // The box shows the message followed by the program's full path, with no icon.
    EXPECT_EQ(boxes->shown[0].text, q("플로팅 메시지박스 파일을 찾을 수 없습니다.\r\n") + NoticeProgramPath());
    EXPECT_EQ(boxes->shown[0].title, "Vadidezu");
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::None);

    launcher->present << NoticeProgramPath(); // even when it appears later
    ShowPopupNote(q("자료를 삭제하였습니다."), 500);
    EXPECT_EQ(boxes->shown.size(), 1);
    // After the first miss nothing is started, so the launcher records no start at all.
    EXPECT_TRUE(launcher->started.isEmpty());
    // Reset again so the missing state does not carry into later tests.
    ResetPopupNoteState();
}

TEST(FloatingNoticeWindow, TakesNoFocusAndClosesItself)
{
    QPointer<FloatingNotice> notice = new FloatingNotice(q("저장"), 50);
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The masked window type must be Tool itself, not just include its bits.
    EXPECT_EQ(notice->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(notice->text(), q("저장"));
    notice->present();
    EXPECT_TRUE(notice->isVisible());
    // After its 50 ms the notice deletes itself, which the QPointer sees as null; up to 20 seconds
    // are allowed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull(); }, 20000));
}

TEST(FloatingNoticeWindow, NonPositiveDurationFallsBack)
{
    FloatingNotice notice("x", 0);
    // A duration of 0 falls back to kDefaultDuration.
    EXPECT_EQ(notice.duration(), FloatingNotice::kDefaultDuration);
}

// The real notice program, when it has been built beside the programs.
TEST(NoticeProgram, ShowsAndEndsByItself)
{
    // The program is looked for relative to the test binary's own folder.
    const QString program = QCoreApplication::applicationDirPath() + "/../../bin/riroroz";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "riroroz not built";
    QProcess notice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the notice show and end without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    notice.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    notice.start(program, {NoticeArgument(q("자료가 저장되었습니다."), 300)});
    ASSERT_TRUE(notice.waitForFinished(30000));
    EXPECT_EQ(notice.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(notice.exitCode(), 0);
    // Stays up its 300 ms (a coarse timer may end it 5% early) and then fades
    // for 700 ms more: a load only makes this longer, so the bound can only
    // fail when the notice ends too soon.
    EXPECT_GE(clock.elapsed(), 300);
}
