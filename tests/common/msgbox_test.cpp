/*
 * Checks the message box wrappers through the recorder. The default title is the program title and
 * an explicit title replaces it. Questions offer Yes and No, with the default button chosen by a
 * flag. Error boxes build their text from an error number and its description.
 */
#include "common/appstate.h"
#include "common/msgbox.h"

#include <gtest/gtest.h>

using namespace platform;

class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { g_sAppTitle = QStringLiteral("FennaroVadidezu"); }
    ScopedMessageRecorder rec;
};

TEST_F(MsgBoxTest, TitlesIconsAndButtons)
{
    // Without a title argument the box takes g_sAppTitle as set in SetUp.
    MsgInfo(QStringLiteral("i"));
    MsgWarning(QStringLiteral("w"), QStringLiteral(" "));
    MsgQuestion(QStringLiteral("q"), QStringLiteral("질문"), false);
    ASSERT_EQ(rec->shown.size(), 3);
    EXPECT_EQ(rec->shown[0].title, QStringLiteral("FennaroVadidezu"));
    EXPECT_EQ(rec->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(rec->shown[1].title, QStringLiteral(" ")); // one blank is a title of its own
    EXPECT_EQ(rec->shown[1].icon, MsgIcon::Warning);
    EXPECT_EQ(rec->shown[2].title, QStringLiteral("질문"));
    EXPECT_EQ(rec->shown[2].buttons, MsgButtons::YesNo);
}

TEST_F(MsgBoxTest, QuestionDefaultFollowsFlag)
{
    EXPECT_EQ(MsgQuestion(QStringLiteral("q"), QString(), false), vbNo); // Enter at once
    EXPECT_EQ(MsgQuestion(QStringLiteral("q"), QString(), true), vbYes);
    // A queued answer wins over the Yes default that the flag chose.
    rec->answerNext(IdNo);
    EXPECT_EQ(MsgQuestion(QStringLiteral("q"), QString(), true), vbNo);
}

TEST_F(MsgBoxTest, ErrorBoxes)
{
    // MsgError returns false here; with no error pending, its text shows number 0 and an empty
    // description.
    EXPECT_FALSE(MsgError(QStringLiteral("저장 실패")));
    EXPECT_EQ(rec->shown.last().title, QStringLiteral("오류"));
    EXPECT_EQ(rec->lastText(), QStringLiteral("저장 실패\r\n오류번호 : 0\r\n오류내용 : "));

    // The text gives the error number, description, procedure and module in that order, and this
    // box carries no icon.
    ShowTrappedError({91, QStringLiteral("Object variable not set")}, QStringLiteral("ShowPopupMenu"),
                     QStringLiteral("Module ModWinApi"));
    EXPECT_EQ(rec->lastText(),
              QStringLiteral("Error 91 (Object variable not set) in procedure ShowPopupMenu of Module ModWinApi"));
    EXPECT_EQ(rec->shown.last().title, QStringLiteral("Vadidezu"));
    EXPECT_EQ(rec->shown.last().icon, MsgIcon::None);
}
