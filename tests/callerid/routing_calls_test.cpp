/*
 * Checks the call queue and log kept by SeeIDCalls, and the rule that decides whether a number
 * goes to the order screen. Numbers join the queue stamped with a bracketed moment and leave
 * oldest first, and PopStanbyTelno returns only the text before the first blank. Removing rows
 * keeps the rest in order and signals once, only when a row actually goes. The routing rule is a
 * plain function of four observed facts, so it is checked without any window.
 */
#include "callerid/calls.h"
#include "callerid/routing.h"
#include "platform/clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using callerid::RoutingFacts;
using callerid::SeeIDCalls;

namespace {

// One moment serves both the fixed clock and the explicit stamps, so the queue line and the log
// lines agree.
const QDateTime kMoment(QDate(2026, 3, 5), QTime(14, 7, 9));

} // namespace

TEST(SeeIDCallsTest, QueueIsFirstInFirstOutThenEmpty)
{
    SeeIDCalls calls;
    for (const char *number : {"010-1111-2222", "02-333-4444", "0311234567"})
        calls.AddStanbyTelno(QString::fromLatin1(number));
    EXPECT_EQ(calls.PopStanbyTelno(), "010-1111-2222");
    EXPECT_EQ(calls.PopStanbyTelno(), "02-333-4444");
    EXPECT_EQ(calls.PopStanbyTelno(), "0311234567");
    // An empty queue yields an empty string, not a failure.
    EXPECT_EQ(calls.PopStanbyTelno(), "");
    EXPECT_TRUE(calls.queue().isEmpty());
}

TEST(SeeIDCallsTest, LinesCarryTheNumberThenABlankAndTheMoment)
{
    platform::clock::ScopedFixedClock fixed(kMoment);
    SeeIDCalls calls;
    calls.AddStanbyTelno("010-1111-2222");
    // AddMsg only appends to the log; just the number added by AddStanbyTelno is queued, stamped
    // by the fixed clock.
    calls.AddMsg(SeeIDCalls::StampedLine("010-1111-2222", kMoment));
    calls.AddMsg(SeeIDCalls::StampedLine("02-333-4444", kMoment));
    EXPECT_EQ(calls.queue(), QStringList{"010-1111-2222 [2026-03-05 14:07:09]"});
    // Each log line ends in CRLF, the last one included.
    EXPECT_EQ(calls.logText(), "010-1111-2222 [2026-03-05 14:07:09]\r\n02-333-4444 [2026-03-05 14:07:09]\r\n");
}

TEST(SeeIDCallsTest, PopTakesTheTextBeforeTheFirstBlankAndAlwaysRemovesTheLine)
{
    struct Case {
        const char *name;
        const char *line;
        const char *expected;
    };
    const Case cases[] = {
        {"stamped line", "010-1111-2222 [2026-03-05 14:07:09]", "010-1111-2222"},
        {"line without a blank (test button)", "01012345678", ""},
        {"blank first", " 010", ""},
        {"two blanks", "02 333 4444", "02"},
        {"empty line", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SeeIDCalls calls;
        calls.addQueueLine(QString::fromLatin1(c.line));
        calls.addQueueLine("next [x]");
        EXPECT_EQ(calls.PopStanbyTelno(), QString::fromLatin1(c.expected));
        // The line is removed even when no number comes out of it.
        EXPECT_EQ(calls.queue(), QStringList{"next [x]"});
    }
}

TEST(SeeIDCallsTest, RemovingLinesKeepsTheOthersInOrder)
{
    struct Case {
        const char *name;
        QList<int> rows;
        QStringList left;
        bool changed;
    };
    // Rows are zero-based and may come in any order or twice: {1, 2} removes B and C, {3, 3}
    // removes D once, and rows outside 0 to 4 are ignored with no signal.
    const Case cases[] = {
        {"lines 2 and 3 of five", {1, 2}, {"A", "D", "E"}, true},
        {"given bottom first", {4, 0}, {"B", "C", "D"}, true},
        {"one position twice", {3, 3}, {"A", "B", "C", "E"}, true},
        {"outside the queue", {-1, 5}, {"A", "B", "C", "D", "E"}, false},
        {"nothing", {}, {"A", "B", "C", "D", "E"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SeeIDCalls calls;
        for (const char *line : {"A", "B", "C", "D", "E"})
            calls.addQueueLine(QString::fromLatin1(line));
        QSignalSpy changes(&calls, &SeeIDCalls::queueChanged);
        calls.removeQueueLines(c.rows);
        EXPECT_EQ(calls.queue(), c.left);
        EXPECT_EQ(changes.size(), c.changed ? 1 : 0);
    }
}

TEST(RoutingRuleTest, OnlyTheActiveNormalOrderScreenInTheActiveMainWindowIsOffered)
{
    struct Case {
        const char *name;
        RoutingFacts facts;
        bool offered;
    };
    const Case cases[] = {
        {"order screen active and normal", {true, true, true, false}, true},
        {"program not active", {false, false, true, false}, false},
        {"another top-level or modal window active", {true, false, true, false}, false},
        {"another child active", {true, true, false, false}, false},
        {"order screen minimised", {true, true, true, true}, false},
        {"nothing at all", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(callerid::OfferToOrderScreen(c.facts), c.offered);
    }
}
