#pragma once

// Header only: a relay on loopback between the program and the test
// server on which one connection's path goes silent at a chosen moment, as
// when a cable is pulled or a VPN drops: from then on nothing passes
// either way on that connection, and nothing is closed. When the program
// gives up on it and closes its end, the server's end stays open: the
// server keeps the session (and whatever it holds), as it never hears of
// the loss; nor does the program hear of the server closing its end
// meanwhile. Other connections pass, as over another route (the program's
// look at the server over a second connection, a reconnect). A program that
// never gives up finds its end closed by the relay after giveUpAfter, as by
// a router that finally resets the path: gaveUp() counts those, so a test
// proves that the program gave up within a bound by giving the relay that
// bound and a slack.
#include "support/loopbackrelay.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

class SilentPathRelay {
public:
    enum Moment {
        AfterCommit, // the next COMMIT reaches the server, which commits; its answer never comes back
        AtCommit,    // the next COMMIT never reaches the server
        AtStatement, // the next statement holding `holding` never reaches the server
        AtGreeting,  // the next connection's greeting never reaches the program
        AfterStatement, // the next statement holding `holding` reaches the server; its answer never comes back
    };

    // giveUpAfter: what the program claims at most for a connect (20 s) or
    // a silent statement (the server idle at it for 7 s, or out of reach
    // for its look's 15 s more), with a slack for a busy machine.
    explicit SilentPathRelay(int serverPort, std::chrono::seconds giveUpAfter = std::chrono::seconds(40))
        : m_giveUpAfter(giveUpAfter),
          m_relay(serverPort, {.filter = [this](LoopbackRelay::Side from, int index,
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
    }
    SilentPathRelay(const SilentPathRelay &) = delete;
    SilentPathRelay &operator=(const SilentPathRelay &) = delete;

    // 0 when the relay could not listen.
    int port() const { return m_relay.port(); }
    void silence(Moment when, const QByteArray &holding = QByteArray())
    {
        m_pullAtSilence = false;
        m_holding = holding;
        m_when = when;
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
    // server included, until plugCable().
    void pullCable() { m_pulled = true; }
    // The cable pulled at the next statement holding `holding`, which never
    // reaches the server.
    void pullCableAt(const QByteArray &holding)
    {
        silence(AtStatement, holding);
        m_pullAtSilence = true;
    }
    void plugCable() { m_pulled = false; }
    // Connections whose path went silent, and those of them whose program
    // end the relay closed itself after giveUpAfter.
    int silences() const { return m_silences; }
    int gaveUp() const { return m_gaveUp; }
    // Whether the program still holds its end of a silent path open.
    bool silentPathOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_silentSince.empty();
    }

private:
    using Clock = std::chrono::steady_clock;

    bool pass(LoopbackRelay::Side from, int index, QByteArray &bytes)
    {
        const int link = m_relay.currentLink();
        if (m_pulled && !isSilent(link))
            goSilent(link);
        if (isSilent(link)) {
            bytes.clear();
            return true;
        }
        if (from == LoopbackRelay::Server) {
            if (index == 0 && m_armed && m_when == AtGreeting) {
                m_armed = false;
                bytes.clear();
                goSilent(link);
            } else if (link == m_answerDue) {
                m_answerDue = 0;
                bytes.clear();
                goSilent(link);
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
            goSilent(link);
            if (m_pullAtSilence)
                m_pulled = true;
        }
        return true;
    }

    bool isSilent(int link)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_silentSince.count(link) != 0 || m_cutSilent.count(link) != 0;
    }

    void goSilent(int link)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_silentSince.emplace(link, Clock::now());
            ++m_silences;
        }
        m_wake.notify_all();
    }

    // The program closed its end: nothing more to give up.
    void forget(int link)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_silentSince.erase(link);
        }
        m_wake.notify_all();
    }

    // Closes the program's end of a path silent for giveUpAfter.
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_silentSince.empty()) {
                m_wake.wait(lock);
                continue;
            }
            auto oldest = m_silentSince.begin();
            for (auto it = m_silentSince.begin(); it != m_silentSince.end(); ++it)
                if (it->second < oldest->second)
                    oldest = it;
            const int link = oldest->first;
            if (m_wake.wait_until(lock, oldest->second + m_giveUpAfter) != std::cv_status::timeout)
                continue;
            if (m_silentSince.erase(link) == 0)
                continue;
            m_cutSilent.emplace(link, true);
            ++m_gaveUp;
            lock.unlock();
            m_relay.cutProgramEnd(link);
            lock.lock();
        }
    }

    const std::chrono::seconds m_giveUpAfter;
    // Set before arming, read on the relay's thread after it.
    QByteArray m_holding;
    Moment m_when = AtCommit;
    bool m_break = false;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_pulled{false};
    std::atomic<bool> m_pullAtSilence{false};
    std::atomic<int> m_answerDue{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<int, Clock::time_point> m_silentSince; // silent links the program still holds open
    std::map<int, bool> m_cutSilent;                // silent links the relay closed itself
    bool m_stop = false;
    std::atomic<int> m_silences{0};
    std::atomic<int> m_gaveUp{0};
    std::thread m_watch;
    LoopbackRelay m_relay; // last: its thread ends before the flags go
};
