#pragma once

// Header only: a relay on loopback between the program and the test
// server that can break the program's connection at its COMMIT, as a
// network path that fails at that moment, and can then turn every new
// connection away, as a path that stays broken.
//
// The break closes the program's end; the server's end stays open, so the
// server keeps the session (and whatever it holds) until it is killed or
// the relay ends, as after a path that broke without the server noticing.
// Either the COMMIT never reaches the server, and the session's work is
// never committed; or it reaches it, the server commits and answers, and
// the answer goes nowhere: the program meets a lost connection at the
// commit either way.
//
// One connection through the relay at a time: the answer to a forwarded
// COMMIT is the next thing any server end sends.
#include "support/loopbackrelay.h"

#include <QByteArray>

#include <atomic>

class CommitCutRelay {
public:
    enum Commit {
        Dropped,   // the COMMIT never reaches the server
        Forwarded, // the server commits; its answer goes nowhere
        Answered,  // the server commits and the program has its answer;
                   // the connection breaks at the program's next request
    };

    explicit CommitCutRelay(int serverPort)
        : m_relay(serverPort, {.filter = [this](LoopbackRelay::Side from, int index, QByteArray &bytes) {
                                   return pass(from, index, bytes);
                               },
                               .keepServerOnCut = true,
                               .programCloseIsCut = false,
                               .holdProgramOnServerClose = nullptr})
    {
    }

    // 0 when the relay could not listen.
    int port() const { return m_relay.port(); }
    // The next COMMIT a client sends (after a statement that holds `after`,
    // when given) breaks its connection as `how` says.
    void cutAtNextCommit(Commit how = Dropped, const QByteArray &after = QByteArray())
    {
        m_statement.clear();
        m_after = after;
        m_seen = after.isEmpty();
        m_how = how;
        m_armed = true;
    }
    // Cuts the program's end now, whatever it waits for; the server's end
    // stays, as at a cut at a COMMIT. False when the relay did not get to it.
    bool cutNow()
    {
        const bool cut = m_relay.cutProgramEnds();
        if (cut)
            ++m_cuts;
        return cut;
    }
    // The same at the next statement that holds `statement`, instead of a
    // COMMIT: Dropped, it never reaches the server; Forwarded, the server
    // runs it and its answer goes nowhere.
    void cutAtNextStatement(const QByteArray &statement, Commit how = Dropped)
    {
        m_statement = statement;
        m_seen = true;
        m_how = how;
        m_armed = true;
    }
    // New connections are turned away at once (from the server's greeting
    // on), until false.
    void refuseConnections(bool refuse) { m_refuse = refuse; }
    int cuts() const { return m_cuts; }
    // Connections turned away so far.
    int refused() const { return m_refused; }

private:
    bool pass(LoopbackRelay::Side from, int index, const QByteArray &bytes)
    {
        if (from == LoopbackRelay::Server) {
            if (index == 0 && m_refuse) {
                ++m_refused;
                return false;
            }
            if (m_answerDue) {
                // The forwarded COMMIT's answer: the server has committed.
                m_answerDue = false;
                ++m_cuts;
                return false;
            }
            return true;
        }
        if (m_cutNextRequest) {
            m_cutNextRequest = false;
            ++m_cuts;
            return false;
        }
        if (!m_armed)
            return true;
        if (!m_seen) {
            m_seen = isQueryPacket(bytes) && bytes.contains(m_after);
            return true;
        }
        if (m_statement.isEmpty() ? !isCommitPacket(bytes) : !(isQueryPacket(bytes) && bytes.contains(m_statement)))
            return true;
        m_armed = false;
        if (m_how == Forwarded) {
            m_answerDue = true;
            return true;
        }
        if (m_how == Answered) {
            m_cutNextRequest = true;
            return true;
        }
        ++m_cuts;
        return false;
    }


    // Set before arming, read on the relay's thread after it.
    QByteArray m_after;
    QByteArray m_statement;
    Commit m_how = Dropped;
    std::atomic<bool> m_seen{true};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_answerDue{false};
    std::atomic<bool> m_cutNextRequest{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_cuts{0};
    std::atomic<int> m_refused{0};
    LoopbackRelay m_relay; // last: its thread ends before the flags go
};
