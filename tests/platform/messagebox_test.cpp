#include "platform/messagebox.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBoxService, RecorderAnswersDefaultButtonOrQueuedAnswer)
{
    ScopedMessageRecorder rec;
    MessageBoxRequest q{QStringLiteral("t"), QStringLiteral("?"), MsgIcon::Question, MsgButtons::YesNo, 2};
    EXPECT_EQ(messageBoxes().show(q), IdNo);
    q.defaultButton = 1;
    EXPECT_EQ(messageBoxes().show(q), IdYes);
    rec->answerNext(IdNo);
    EXPECT_EQ(messageBoxes().show(q), IdNo);
    EXPECT_EQ(rec->shown.size(), 3);
}

TEST(MessageBoxService, DefaultResultPerButtonSet)
{
    struct Case { MsgButtons b; int def; int expected; };
    const Case cases[] = {
        {MsgButtons::Ok, 1, IdOk},       {MsgButtons::OkCancel, 2, IdCancel},
        {MsgButtons::YesNoCancel, 3, IdCancel}, {MsgButtons::RetryCancel, 1, IdRetry},
        {MsgButtons::YesNo, 9, IdNo}, // out of range clamps to the last button
    };
    for (const Case &c : cases) {
        MessageBoxRequest r;
        r.buttons = c.b;
        r.defaultButton = c.def;
        EXPECT_EQ(defaultResult(r), c.expected);
    }
}

// Holds nest (the code draw holds past its scope until its named lock is
// gone): the boxes wait for the last one, in the order they were asked.
TEST(MessageBoxHold, OkBoxesWaitForTheLastHoldInOrder)
{
    ScopedMessageRecorder rec;
    const auto ok = [](const char *text) {
        return messageBoxes().show({QStringLiteral("t"), QString::fromLatin1(text), MsgIcon::Information});
    };
    {
        MessageBoxHold outer;
        EXPECT_EQ(ok("a"), IdOk);
        {
            MessageBoxHold inner;
            ok("b");
        }
        EXPECT_TRUE(messageBoxesHeld());
        ok("c");
        EXPECT_TRUE(rec->shown.isEmpty());
        outer.release();
        EXPECT_EQ(rec->texts(), (QStringList{"a", "b", "c"}));
        EXPECT_FALSE(messageBoxesHeld());
        ok("d"); // released early: shown at once
        EXPECT_EQ(rec->shown.size(), 4);
    }
    EXPECT_EQ(rec->shown.size(), 4) << "a hold ends once";
}
