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
// Each silent connection has a claim: how long the program says it holds
// it at most in that case. The program gives up by its own clock and shuts
// its end at once, so the relay sees that end close when the program gave
// up. Held past the claim, a quarter of it and a second (what a busy 2-core
// machine under the sanitizers adds: the look's connect and read, a late
// scheduler; measured there at well under a second), the path was held too
// long: twice the claim is told from the claim. Past the claim and kSlack
// the relay closes the program's end itself, as a router that finally
// resets the path, so that a program that hangs fails instead of waiting
// on. gaveUp() counts both, and the test fails (the relay's end checks it
// too), however the program goes on.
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
    // The layer's claims, stated here as the README gives them rather than
    // taken from its constants, so that a program that drifts from them
    // fails. The path is asked after once it has said nothing for 5 s, the
    // look gives up after 15 s, a connect after 20 s; a session the server
    // lists idle has 2 s for its answer to arrive (the layer's own figure,
    // in cmysql.cpp).
    static constexpr Bound kAskAfterSilence{5000};
    static constexpr Bound kAnswerDue{2000};
    // A statement met by silence while the program's look is answered (by
    // the server, or by a path that turns it away at once): asked after,
    // and again every 5 s while the server is at it, lost once its session
    // is idle past its answer: 7 s.
    static constexpr Bound kLookAnswered = kAskAfterSilence + kAnswerDue;
    // A statement when nothing reaches the server, its look included, which
    // gives up too: 20 s.
    static constexpr Bound kOutOfReach = kAskAfterSilence + Bound(15000);
    // A connect as a whole, its login and the session's first statements
    // included: 20 s.
    static constexpr Bound kConnect{20000};
    // Past this the path was held too long.
    static constexpr Bound heldTooLongAfter(Bound claim) { return claim + claim / 4 + Bound(1000); }
    // Past the claim and this the relay closes the program's end itself.
    static constexpr Bound kSlack{9000};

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
        EXPECT_EQ(m_gaveUp.load(), 0) << "the program held a silent path too long: " << heldTooLong();
    }
    SilentPathRelay(const SilentPathRelay &) = delete;
    SilentPathRelay &operator=(const SilentPathRelay &) = delete;

    // 0 when the relay could not listen.
    int port() const { return m_relay.port(); }
    // claim: the program's for the case; by default kConnect at a greeting,
    // else kLookAnswered.
    void silence(Moment when, const QByteArray &holding = QByteArray(), std::optional<Bound> claim = std::nullopt)
    {
        m_pullAtSilence = false;
        m_holding = holding;
        m_when = when;
        m_claim = claim.value_or(when == AtGreeting ? kConnect : kLookAnswered);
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
    // server included, until plugCable(). A connection's claim is then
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
    // Connections whose path went silent, and those of them the program
    // held too long.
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
                goSilent(link, m_claim, describe());
            } else if (link == m_answerDue) {
                m_answerDue = 0;
                bytes.clear();
                goSilent(link, m_claim, describe());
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
            goSilent(link, m_claim, describe());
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

    void goSilent(int link, Bound claim, const std::string &where)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_silentUntil.emplace(link, Silence{Clock::now(), claim, where});
            ++m_silences;
        }
        m_wake.notify_all();
    }

    std::string heldTooLong()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const Held &h : m_heldTooLong)
            text += (text.empty() ? "" : "; ") + h.silence.where + " (held " + std::to_string(h.held.count())
                    + " ms, claim " + std::to_string(h.silence.claim.count()) + " ms)";
        return text;
    }

    // The program closed its end: it gave up then.
    void forget(int link)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto silent = m_silentUntil.find(link);
            if (silent == m_silentUntil.end())
                return;
            const Held held{silent->second, std::chrono::duration_cast<Bound>(Clock::now() - silent->second.since)};
            if (held.held > heldTooLongAfter(held.silence.claim)) {
                m_heldTooLong.push_back(held);
                ++m_gaveUp;
            }
            m_silentUntil.erase(silent);
        }
        m_wake.notify_all();
    }

    // Closes the program's end of a path silent past its claim and kSlack.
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
                if (it->second.cutAt() < first->second.cutAt())
                    first = it;
            const int link = first->first;
            const Clock::time_point until = first->second.cutAt(); // the entry may go meanwhile
            if (m_wake.wait_until(lock, until) != std::cv_status::timeout)
                continue;
            const auto due = m_silentUntil.find(link);
            if (due == m_silentUntil.end())
                continue;
            m_heldTooLong.push_back({due->second, due->second.claim + kSlack});
            m_silentUntil.erase(due);
            m_cutSilent.emplace(link, true);
            ++m_gaveUp;
            lock.unlock();
            m_relay.cutProgramEnd(link);
            lock.lock();
        }
    }

    struct Silence {
        Clock::time_point since;
        Bound claim;
        std::string where;

        // The program's end is closed then.
        Clock::time_point cutAt() const { return since + claim + kSlack; }
    };
    struct Held {
        Silence silence;
        Bound held;
    };

    // Set before arming, read on the relay's thread after it.
    QByteArray m_holding;
    Moment m_when = AtCommit;
    Bound m_claim = kLookAnswered;
    bool m_break = false;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_pulled{false};
    std::atomic<bool> m_pullAtSilence{false};
    std::atomic<int> m_answerDue{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, Silence> m_silentUntil; // silent links the program still holds open
    std::map<int, bool> m_cutSilent;      // silent links the relay closed itself
    std::vector<Held> m_heldTooLong;
    bool m_stop = false;
    std::atomic<int> m_silences{0};
    std::atomic<int> m_gaveUp{0};
    std::thread m_watch;
    LoopbackRelay m_relay; // last: its thread ends before the flags go
};
