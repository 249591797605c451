#pragma once

// Header only: a read the program cannot make. At the statement in
// question the path to the server breaks (the statement never reaches the
// server, the program's end is closed) or goes silent (nothing passes
// either way, nothing is closed), and it stays down: a connection made
// again is turned away, so the layer's one repeat of a read fails too and
// the read is told as not made. passAgain() lets connections through again.
//
// Two relays in a row: the program connects to the silent one, which
// forwards to the one that breaks and turns connections away. A silent
// path stays silent for as long as the program holds it; held past its
// claim (SilentPathRelay::kLookAnswered: its look at the server is turned
// away at once), it fails the test.
#include "support/commitcut.h"
#include "support/silentpath.h"
#include "support/testdb.h"

#include <QByteArray>

#include <vector>

class UnreadablePath {
public:
    enum How { Cut, Silent };

    explicit UnreadablePath(int serverPort) : m_down(serverPort), m_silent(m_down.port()) {}

    // 0 when a relay could not listen.
    int port() const { return m_down.port() == 0 ? 0 : m_silent.port(); }

    // The next statement holding `statement` meets the path as `how` says;
    // from now on no new connection passes. Armed while the program is
    // connected (a statement has gone through since passAgain()): one it
    // could not even send leaves the path armed for a later one.
    void at(How how, const QByteArray &statement)
    {
        m_down.refuseConnections(true);
        if (how == Cut)
            m_down.cutAtNextStatement(statement);
        else
            m_silent.silence(SilentPathRelay::AtStatement, statement);
    }
    void passAgain() { m_down.refuseConnections(false); }

    // Statements cut, silences (and those held past their bound),
    // connections turned away.
    int cuts() const { return m_down.cuts(); }
    int silences() const { return m_silent.silences(); }
    int gaveUp() const { return m_silent.gaveUp(); }
    int refused() const { return m_down.refused(); }

    static const char *name(How how) { return how == Cut ? "the path broke" : "the path went silent"; }
    // The ways a row of a table of reads meets the path. The layer tells a
    // read met by silence as lost, as one met by a break (and handles no
    // event while it waits), so a window does the same either way: every
    // row meets a break, and one row of each kind of read (alone, in a
    // scope) the silence too, which costs the program's own wait each time.
    static std::vector<How> ways(bool silentToo)
    {
        return silentToo ? std::vector<How>{Cut, Silent} : std::vector<How>{Cut};
    }

private:
    CommitCutRelay m_down;
    SilentPathRelay m_silent;
};

