#pragma once

// Header only: a relay on loopback between the program and the test
// server that can break the program's connection at its COMMIT, as a
// network path that fails at that moment. The server never sees the
// COMMIT and rolls the session's work back when the connection ends; the
// program meets a lost connection at the commit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CommitCutRelay {
public:
    explicit CommitCutRelay(int serverPort) : m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_listen, 8) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~CommitCutRelay()
    {
        m_stop = true;
        m_thread.join();
        for (const Pair &p : m_pairs)
            closePair(p);
        ::close(m_listen);
    }
    CommitCutRelay(const CommitCutRelay &) = delete;
    CommitCutRelay &operator=(const CommitCutRelay &) = delete;

    // 0 when the relay could not listen.
    int port() const { return m_port; }
    // The next COMMIT a client sends closes its connection, both ends,
    // instead of reaching the server.
    void cutAtNextCommit() { m_armed = true; }
    int cuts() const { return m_cuts; }

private:
    struct Pair {
        int client;
        int server;
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    static void closePair(const Pair &p)
    {
        if (p.client >= 0) {
            ::close(p.client);
            ::close(p.server);
        }
    }
    // A client packet (3 bytes of length, the sequence) of COM_QUERY (3)
    // whose text begins with COMMIT.
    static bool isCommit(const QByteArray &packet)
    {
        return packet.size() > 5 && packet.at(4) == 3
               && packet.mid(5).trimmed().left(6).toUpper() == QByteArrayLiteral("COMMIT");
    }

    // Forwards what one side has; false when that side is done.
    bool pass(int from, int to, bool fromClient)
    {
        char buf[16384];
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0)
            return false;
        if (fromClient && m_armed && isCommit(QByteArray(buf, static_cast<qsizetype>(n)))) {
            m_armed = false;
            ++m_cuts;
            return false;
        }
        return ::write(to, buf, static_cast<size_t>(n)) == n;
    }

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : m_pairs)
                if (p.client >= 0) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(m_listen, nullptr, nullptr);
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in a = loopback(m_serverPort);
                if (c >= 0 && ::connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) {
                    m_pairs.push_back({c, s});
                } else {
                    if (c >= 0)
                        ::close(c);
                    ::close(s);
                }
                continue;
            }
            std::size_t k = 1;
            for (Pair &p : m_pairs) {
                if (p.client < 0)
                    continue;
                const short fromClient = fds[k++].revents, fromServer = fds[k++].revents;
                if (((fromClient & (POLLIN | POLLHUP)) && !pass(p.client, p.server, true))
                    || ((fromServer & (POLLIN | POLLHUP)) && !pass(p.server, p.client, false))) {
                    closePair(p);
                    p.client = -1;
                }
            }
        }
    }

    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    std::vector<Pair> m_pairs; // touched by the relay thread only
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<int> m_cuts{0};
    std::thread m_thread;
};
