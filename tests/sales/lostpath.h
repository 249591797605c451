#pragma once

// Header only: a path that goes silent at a read and stays silent for the
// connection the program then makes again (its greeting never comes), as
// a cable pulled, so that a read outside a scope, which the program sends
// once more over a new connection, is not made at all. (A path that breaks
// and stays broken: CommitCutRelay::cutAtNextStatement with
// refuseConnections.)
#include "support/silentpath.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>

class StaysSilent {
public:
    // Silences relay at the next statement holding `statement`, and, once
    // it is silent there, at the next connection's greeting.
    StaysSilent(SilentPathRelay &relay, const QByteArray &statement) : m_relay(relay)
    {
        const int before = relay.silences();
        relay.silence(SilentPathRelay::AtStatement, statement);
        m_watch = std::thread([this, before] {
            // The program waits on the silence for seconds: the next arming
            // is in place long before it connects again.
            while (!m_stop && m_relay.silences() == before)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!m_stop)
                m_relay.silence(SilentPathRelay::AtGreeting);
        });
    }
    ~StaysSilent()
    {
        m_stop = true;
        m_watch.join();
    }
    StaysSilent(const StaysSilent &) = delete;
    StaysSilent &operator=(const StaysSilent &) = delete;

private:
    SilentPathRelay &m_relay;
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};
