#pragma once

// Header only: a relay on loopback between the program and the test
// server whose path goes silent at a chosen moment, as when a cable is
// pulled or a VPN drops: from then on nothing passes either way on that
// connection, and nothing is closed. When the program gives up on it and
// closes its end, the server's end stays open: the server keeps the
// session (and whatever it holds), as it never hears of the loss; nor
// does the program hear of the server closing its end meanwhile. New
// connections pass, as over a path that came back; the first one ends the
// silence. A program that never gives up finds its end closed by the relay
// after giveUpAfter, as by a router that finally resets the path.
//
// One connection through the relay at a time: the answer to a forwarded
// statement is the next thing any server end sends.
#include "support/loopbackrelay.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class SilentPathRelay {
public:
    enum Moment {
        AfterCommit, // the next COMMIT reaches the server, which commits; its answer never comes back
        AtCommit,    // the next COMMIT never reaches the server
        AtStatement, // the next statement holding `holding` never reaches the server
        AtGreeting,  // the next connection's greeting never reaches the program
    };

    explicit SilentPathRelay(int serverPort, std::chrono::seconds giveUpAfter = std::chrono::seconds(90))
        : m_giveUpAfter(giveUpAfter),
          m_relay(serverPort, {.filter = [this](LoopbackRelay::Side from, int index,
                                                QByteArray &bytes) { return pass(from, index, bytes); },
                               .keepServerOnCut = true,
                               .programCloseIsCut = true,
                               .holdProgramOnServerClose = [this] { return silent(); }})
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
    // Times the path went silent, and times the relay closed a silent end
    // itself.
    int silences() const { return m_silences; }
    int gaveUp() const { return m_gaveUp; }

private:
    bool pass(LoopbackRelay::Side from, int index, QByteArray &bytes)
    {
        if (from == LoopbackRelay::Server) {
            if (index == 0 && m_armed && m_when == AtGreeting) {
                m_armed = false;
                bytes.clear();
                setSilent(true);
                return true;
            }
            if (index == 0)
                setSilent(false); // a new connection: the program has moved on
            if (m_answerDue) {
                m_answerDue = false;
                bytes.clear();
                setSilent(true);
            }
            return true;
        }
        if (!m_armed || m_when == AtGreeting)
            return true;
        if (m_when == AtStatement ? !(isQueryPacket(bytes) && bytes.contains(m_holding)) : !isCommitPacket(bytes))
            return true;
        m_armed = false;
        if (m_break)
            return false;
        if (m_when == AfterCommit) {
            m_answerDue = true;
        } else {
            bytes.clear();
            setSilent(true);
        }
        return true;
    }

    bool silent()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_silent;
    }

    void setSilent(bool silent)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent == silent)
                return;
            m_silent = silent;
            if (silent)
                ++m_silences;
        }
        m_wake.notify_all();
    }

    // Closes the program's end of a path silent for giveUpAfter.
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait(lock, [this] { return m_stop || m_silent; });
            if (m_stop || m_wake.wait_for(lock, m_giveUpAfter, [this] { return m_stop || !m_silent; }))
                continue;
            m_silent = false;
            ++m_gaveUp;
            lock.unlock();
            m_relay.cutProgramEnds();
            lock.lock();
        }
    }


    const std::chrono::seconds m_giveUpAfter;
    // Set before arming, read on the relay's thread after it.
    QByteArray m_holding;
    Moment m_when = AtCommit;
    bool m_break = false;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_answerDue{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_silent = false;
    bool m_stop = false;
    std::atomic<int> m_silences{0};
    std::atomic<int> m_gaveUp{0};
    std::thread m_watch;
    LoopbackRelay m_relay; // last: its thread ends before the flags go
};
