#include "platform/messagebox.h"

#include "support/modalscript.h"
#include "support/qtext.h"

#include <QApplication>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

namespace {

// A recorder that, while a box shows, does what the box's own loop would:
// ask another box, or queue one under a hold of its own.
class LoopingRecorder : public RecordingMessageBoxService {
public:
    int show(const MessageBoxRequest &request) override
    {
        int result = RecordingMessageBoxService::show(request);
        if (request.buttons != MsgButtons::Ok && answers.contains(request.text))
            result = answers.value(request.text);
        const auto it = during.find(request.text);
        if (it != during.end()) {
            const std::function<void()> action = it->second;
            during.erase(it);
            action();
        }
        return result;
    }
    std::map<QString, std::function<void()>> during;
    QMap<QString, int> answers;
};

MessageBoxRequest okBox(const QString &text)
{
    return {QStringLiteral("t"), text, MsgIcon::Information};
}

MessageBoxRequest question(const QString &text)
{
    return {QStringLiteral("t"), text, MsgIcon::Question, MsgButtons::YesNo, 1};
}

// A under two holds, B and C under the outer one, F after both: the boxes
// the queue shows while other boxes are asked from inside them.
void askAThroughCUnderHoldsThenF()
{
    {
        MessageBoxHold outer;
        {
            MessageBoxHold inner;
            messageBoxes().show(okBox(QStringLiteral("A")));
        }
        messageBoxes().show(okBox(QStringLiteral("B")));
        messageBoxes().show(okBox(QStringLiteral("C")));
    }
    messageBoxes().show(okBox(QStringLiteral("F")));
}

} // namespace

// Boxes queued under a hold show when it ends; a box asked from the loop
// of one of them waits for those asked before it, and its caller still
// gets its own answer.
TEST(MessageBoxHold, ABoxAskedWhileTheQueueShowsWaitsItsTurn)
{
    struct Case {
        const char *name;
        const char *during;                  // the box whose loop asks
        std::function<void(QStringList &)> ask; // notes what each call returned
        QStringList shown;
        QStringList answers;
    } cases[] = {
        {"a question during the first", "A",
         [](QStringList &a) { a << QString::number(messageBoxes().show(question(QStringLiteral("E")))); },
         {"A", "B", "C", "E"}, {"7"}},
        {"an OK box during the first", "A",
         [](QStringList &a) { a << QString::number(messageBoxes().show(okBox(QStringLiteral("E")))); },
         {"A", "B", "C", "E"}, {"1"}},
        {"a question during the last", "C",
         [](QStringList &a) { a << QString::number(messageBoxes().show(question(QStringLiteral("E")))); },
         {"A", "B", "C", "E"}, {"7"}},
        {"two questions, one after the other", "A",
         [](QStringList &a) {
             a << QString::number(messageBoxes().show(question(QStringLiteral("E"))));
             a << QString::number(messageBoxes().show(question(QStringLiteral("E2"))));
         },
         {"A", "B", "C", "E", "E2"}, {"7", "6"}},
        {"a hold of its own, then a question", "A",
         [](QStringList &a) {
             {
                 MessageBoxHold hold;
                 a << QString::number(messageBoxes().show(okBox(QStringLiteral("G"))));
             }
             a << QString::number(messageBoxes().show(question(QStringLiteral("E"))));
         },
         {"A", "B", "C", "G", "E"}, {"1", "7"}},
        {"a question, then a hold of its own", "B",
         [](QStringList &a) {
             a << QString::number(messageBoxes().show(question(QStringLiteral("E"))));
             MessageBoxHold hold;
             a << QString::number(messageBoxes().show(okBox(QStringLiteral("G"))));
         },
         {"A", "B", "C", "E", "G"}, {"7", "1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_unique<LoopingRecorder>();
        LoopingRecorder *rec = recorder.get();
        std::unique_ptr<MessageBoxService> previous = setMessageBoxes(std::move(recorder));
        QStringList answers;
        rec->during[QString::fromLatin1(c.during)] = [&] { c.ask(answers); };
        rec->answers = {{QStringLiteral("E"), IdNo}, {QStringLiteral("E2"), IdYes}};
        askAThroughCUnderHoldsThenF();
        EXPECT_EQ(rec->texts(), c.shown + QStringList{"F"});
        EXPECT_EQ(answers, c.answers);
        EXPECT_FALSE(messageBoxesHeld());
        setMessageBoxes(std::move(previous));
    }
}

// The same with the desktop's boxes: each opens once the one before it is
// closed, a question asked from the first one's loop included.
TEST(MessageBoxHold, RealBoxesOpenOneAtATimeInTheOrderAsked)
{
    modal::ScopedRealMessageBoxes real;
    QList<int> onScreen; // boxes visible as each one shows
    const modal::Step count = modal::run([&](QWidget *) {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<QMessageBox *>(w) && w->isVisible() ? 1 : 0;
        onScreen << n;
    });
    int answer = 0;
    modal::Script script;
    script
        .then({count, modal::run([&](QWidget *a) {
                   // A is closed by its button while E's caller waits.
                   const QPointer<QWidget> box(a);
                   QTimer::singleShot(0, [box] {
                       if (box)
                           modal::click(q("확인"))(box);
                   });
                   answer = messageBoxes().show(question(QStringLiteral("E")));
               })})
        .then({count, modal::run([](QWidget *) {
                   MessageBoxHold hold;
                   messageBoxes().show(okBox(QStringLiteral("G")));
               }),
               modal::click(q("확인"))})
        .then({count, modal::click(q("확인"))})
        .then({count, modal::click(q("아니요(&N)"))})
        .then({count, modal::click(q("확인"))})
        .then({count, modal::click(q("확인"))});
    askAThroughCUnderHoldsThenF();
    EXPECT_EQ(script.opened(), (QStringList{"box: A", "box: B", "box: C", "box: E", "box: G", "box: F"}));
    EXPECT_EQ(answer, IdNo);
    EXPECT_EQ(onScreen, QList<int>(6, 1));
    EXPECT_EQ(script.unused(), 0);
}
