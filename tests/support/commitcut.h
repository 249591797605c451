#pragma once

// Header only: a relay on loopback between the program and the test
// server that can break the program's connection at its COMMIT, as a
// network path that fails at that moment. The server never sees the
// COMMIT and rolls the session's work back when the connection ends; the
// program meets a lost connection at the commit.
#include "support/loopbackrelay.h"

#include <QByteArray>

#include <atomic>

class CommitCutRelay {
public:
    explicit CommitCutRelay(int serverPort)
        : m_relay(serverPort, {.filter = [this](LoopbackRelay::Side from, int, QByteArray &bytes) {
                                   if (from != LoopbackRelay::Program || !m_armed || !isCommit(bytes))
                                       return true;
                                   m_armed = false;
                                   ++m_cuts;
                                   return false;
                               }})
    {
    }

    // 0 when the relay could not listen.
    int port() const { return m_relay.port(); }
    // The next COMMIT a client sends closes its connection, both ends,
    // instead of reaching the server.
    void cutAtNextCommit() { m_armed = true; }
    int cuts() const { return m_cuts; }

private:
    // A client packet (3 bytes of length, the sequence) of COM_QUERY (3)
    // whose text is a COMMIT, bare or with its waits bounded (SET
    // STATEMENT ... FOR COMMIT).
    static bool isCommit(const QByteArray &packet)
    {
        if (packet.size() <= 5 || packet.at(4) != 3)
            return false;
        const QByteArray text = packet.mid(5).trimmed().toUpper();
        return text.startsWith("COMMIT") || (text.startsWith("SET STATEMENT ") && text.endsWith(" FOR COMMIT"));
    }

    std::atomic<bool> m_armed{false};
    std::atomic<int> m_cuts{0};
    LoopbackRelay m_relay; // last: its thread ends before the flags go
};
