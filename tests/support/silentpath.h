#pragma once

// Header only: a relay on loopback between the program and the test
// server on which one connection's path goes silent at a chosen moment, as
// when a cable is pulled or a VPN drops: from then on nothing passes
// either way on that connection, and nothing is closed. When the program
// gives up on it and closes its end, the server's end stays open: the
// server keeps the session (and whatever it holds), as it never hears of
// the loss; nor does the program hear of the server closing its end
// meanwhile. Other connections pass, as over another route (the program's
// look at the server over a second connection, a reconnect).
//
// Each silent connection has a bound: how long the program claims to hold
// it at most in that case, and a slack. A program that holds it longer
// finds its end closed by the relay then, as by a router that finally
// resets the path: gaveUp() counts those, and the test fails (the relay's
// end checks it too), however the program goes on.
#include "database/cmysql.h"
#include "support/loopbackrelay.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SilentPathRelay {
public:
    enum Moment {
        AfterCommit, // the next COMMIT reaches the server, which commits; its answer never comes back
        AtCommit,    // the next COMMIT never reaches the server
        AtStatement, // the next statement holding `holding` never reaches the server
        AtGreeting,  // the next connection's greeting never reaches the program
        AfterStatement, // the next statement holding `holding` reaches the server; its answer never comes back
    };

    using Bound = std::chrono::milliseconds;
    // What a busy 2-core machine under the sanitizers adds to a claim: the
    // look's own connect and read, a late scheduler.
    static constexpr Bound kSlack{9000};
    // A session the server lists idle has this long for its answer to
    // arrive (the layer's own figure, in cmysql.cpp).
    static constexpr Bound kAnswerDue{2000};
    // The bounds: the layer's claims, and the slack.
    // A statement met by silence while the program's look is answered (by
    // the server, or by a path that turns it away at once): asked after
    // once the path has said nothing for 5 s (and again every 5 s while the
    // server is at it), lost once its session is idle past its answer;
    // about 7 s.
    static constexpr Bound kLookAnswered = Bound(kAskAfterSilenceMsecs) + kAnswerDue + kSlack;
    // A statement when nothing reaches the server, its look included, which
    // gives up too: about 20 s.
    static constexpr Bound kOutOfReach = Bound(kAskAfterSilenceMsecs) + std::chrono::seconds(kLookSeconds) + kSlack;
    // A connect as a whole, its login and the session's first statements
    // included: 20 s.
    static constexpr Bound kConnect = std::chrono::seconds(kConnectSeconds) + kSlack;

    explicit SilentPathRelay(int serverPort)
        : m_relay(serverPort, {.filter = [this](LoopbackRelay::Side from, int index,
                                                QByteArray &bytes) { return pass(from, index, bytes); },
                               .keepServerOnCut = true,
                               .programCloseIsCut = true,
                               .holdProgramOnServerClose = [this] { return isSilent(m_relay.currentLink()); },
                               .programClosed = [this] { forget(m_relay.currentLink()); }})
    {
        m_watch = std::thread([this] { watch(); });
    }
    ~SilentPathRelay()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_watch.join();
        EXPECT_EQ(m_gaveUp.load(), 0) << "the program held a silent path past its bound: " << heldTooLong();
    }
    SilentPathRelay(const SilentPathRelay &) = delete;
    SilentPathRelay &operator=(const SilentPathRelay &) = delete;

    // 0 when the relay could not listen.
    int port() const { return m_relay.port(); }
    // bound: the program's for the case; by default kConnect at a greeting,
    // else kLookAnswered.
    void silence(Moment when, const QByteArray &holding = QByteArray(), std::optional<Bound> bound = std::nullopt)
    {
        m_pullAtSilence = false;
        m_holding = holding;
        m_when = when;
        m_bound = bound.value_or(when == AtGreeting ? kConnect : kLookAnswered);
        m_break = false;
        m_armed = true;
    }
    // For comparison: the next statement holding `holding` never reaches
    // the server, and the program's end is closed at once, as by a path
    // that breaks instead (the server's end stays open all the same).
    void breakAt(const QByteArray &holding)
    {
        m_holding = holding;
        m_when = AtStatement;
        m_break = true;
        m_armed = true;
    }
    // A cable pulled: from now on every connection, open or new, goes
    // silent at the first thing sent on it, the program's looks at the
    // server included, until plugCable(). A connection's bound is then
    // kConnect at its greeting, else kOutOfReach.
    void pullCable() { m_pulled = true; }
    // The cable pulled at the next statement holding `holding`, which never
    // reaches the server.
    void pullCableAt(const QByteArray &holding)
    {
        silence(AtStatement, holding, kOutOfReach);
        m_pullAtSilence = true;
    }
    void plugCable() { m_pulled = false; }
    // Connections whose path went silent, and those of them whose program
    // end the relay closed itself after their bound.
    int silences() const { return m_silences; }
    int gaveUp() const { return m_gaveUp; }
    // Whether the program still holds its end of a silent path open.
    bool silentPathOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_silentUntil.empty();
    }

private:
    using Clock = std::chrono::steady_clock;

    bool pass(LoopbackRelay::Side from, int index, QByteArray &bytes)
    {
        const int link = m_relay.currentLink();
        if (m_pulled && !isSilent(link)) {
            const bool greeting = from == LoopbackRelay::Server && index == 0;
            goSilent(link, greeting ? kConnect : kOutOfReach,
                     greeting ? "a greeting over the pulled cable" : "a request over the pulled cable");
        }
        if (isSilent(link)) {
            bytes.clear();
            return true;
        }
        if (from == LoopbackRelay::Server) {
            if (index == 0 && m_armed && m_when == AtGreeting) {
                m_armed = false;
                bytes.clear();
                goSilent(link, m_bound, describe());
            } else if (link == m_answerDue) {
                m_answerDue = 0;
                bytes.clear();
                goSilent(link, m_bound, describe());
            }
            return true;
        }
        if (!m_armed || m_when == AtGreeting)
            return true;
        const bool statement = m_when == AtStatement || m_when == AfterStatement;
        if (statement ? !(isQueryPacket(bytes) && bytes.contains(m_holding)) : !isCommitPacket(bytes))
            return true;
        m_armed = false;
        if (m_break)
            return false;
        if (m_when == AfterCommit || m_when == AfterStatement) {
            m_answerDue = link;
        } else {
            bytes.clear();
            goSilent(link, m_bound, describe());
            if (m_pullAtSilence)
                m_pulled = true;
        }
        return true;
    }

    bool isSilent(int link)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_silentUntil.count(link) != 0 || m_cutSilent.count(link) != 0;
    }

    // Where the armed silence met the path, for a failure's message.
    std::string describe() const
    {
        switch (m_when) {
        case AfterCommit:
            return "after the commit";
        case AtCommit:
            return "at the commit";
        case AtGreeting:
            return "at the greeting";
        case AtStatement:
            return "at '" + m_holding.toStdString() + "'";
        case AfterStatement:
            return "after '" + m_holding.toStdString() + "'";
        }
        return std::string();
    }

    void goSilent(int link, Bound bound, const std::string &where)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_silentUntil.emplace(link, Silence{Clock::now() + bound, bound, where});
            ++m_silences;
        }
        m_wake.notify_all();
    }

    std::string heldTooLong()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const Silence &s : m_heldTooLong)
            text += (text.empty() ? "" : "; ") + s.where + " (bound " + std::to_string(s.bound.count()) + " ms)";
        return text;
    }

    // The program closed its end: nothing more to give up.
    void forget(int link)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_silentUntil.erase(link);
        }
        m_wake.notify_all();
    }

    // Closes the program's end of a path silent past its bound.
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_silentUntil.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto first = m_silentUntil.begin();
            for (auto it = m_silentUntil.begin(); it != m_silentUntil.end(); ++it)
                if (it->second.until < first->second.until)
                    first = it;
            const int link = first->first;
            const Clock::time_point until = first->second.until; // the entry may go meanwhile
            if (m_wake.wait_until(lock, until) != std::cv_status::timeout)
                continue;
            const auto due = m_silentUntil.find(link);
            if (due == m_silentUntil.end())
                continue;
            m_heldTooLong.push_back(due->second);
            m_silentUntil.erase(due);
            m_cutSilent.emplace(link, true);
            ++m_gaveUp;
            lock.unlock();
            m_relay.cutProgramEnd(link);
            lock.lock();
        }
    }

    struct Silence {
        Clock::time_point until; // the program's end is closed then
        Bound bound;
        std::string where;
    };

    // Set before arming, read on the relay's thread after it.
    QByteArray m_holding;
    Moment m_when = AtCommit;
    Bound m_bound = kLookAnswered;
    bool m_break = false;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_pulled{false};
    std::atomic<bool> m_pullAtSilence{false};
    std::atomic<int> m_answerDue{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, Silence> m_silentUntil; // silent links the program still holds open
    std::map<int, bool> m_cutSilent;      // silent links the relay closed itself
    std::vector<Silence> m_heldTooLong;
    bool m_stop = false;
    std::atomic<int> m_silences{0};
    std::atomic<int> m_gaveUp{0};
    std::thread m_watch;
    LoopbackRelay m_relay; // last: its thread ends before the flags go
};
