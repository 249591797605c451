#pragma once

// Header only, for tests and benches: a relay on loopback standing for the
// network path between the program and a server (127.0.0.1:port() to
// 127.0.0.1:serverPort). What passes can be held back a while each way,
// looked at and changed, or the path cut.
#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class LoopbackRelay {
public:
    enum Side { Program = 0, Server = 1 };
    // Sees each chunk read from one side before it goes on; `index` counts
    // the chunks that side sent on this connection before. It may change
    // the bytes; false cuts the connection, both ends, instead. Runs on the
    // relay's thread; currentLink() names the connection.
    using Filter = std::function<bool(Side from, int index, QByteArray &bytes)>;
    struct Options {
        std::chrono::microseconds delay{0}; // each way
        Filter filter = nullptr;
        // Holds one chunk back longer than `delay`, by what it gives for
        // the chunk as the filter left it (a slow step of a protocol);
        // what follows on that side waits behind it.
        std::function<std::chrono::microseconds(Side from, int index, const QByteArray &bytes)> holdBack = nullptr;
        // A cut closes the program's end only and keeps the server's (the
        // server keeps the session, as after a broken network path); what
        // the server sends on it afterwards goes nowhere.
        bool keepServerOnCut = false;
        // The program closing its end is a cut too (see keepServerOnCut):
        // the server never hears of it, as over a path gone silent.
        bool programCloseIsCut = false;
        // Asked when the server closes its end (currentLink() names the
        // connection): true keeps the program's end open and unanswered
        // (the close never reaches the program, as over a path gone
        // silent), until the program closes it or cutProgramEnd(s).
        std::function<bool()> holdProgramOnServerClose = nullptr;
        // Told, on the relay's thread, that the program closed its end of
        // a connection (currentLink() names it).
        std::function<void()> programClosed = nullptr;
    };

    // port() is 0 when no port could be had.
    explicit LoopbackRelay(int serverPort) : LoopbackRelay(serverPort, Options()) {}
    LoopbackRelay(int serverPort, Options options)
        : m_serverPort(serverPort), m_options(std::move(options))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_listen, 8) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackRelay()
    {
        m_stop = true;
        m_thread.join();
        for (Link &l : m_links)
            close(l);
        for (int fd : m_held)
            ::close(fd);
        ::close(m_listen);
    }
    LoopbackRelay(const LoopbackRelay &) = delete;
    LoopbackRelay &operator=(const LoopbackRelay &) = delete;

    int port() const { return m_port; }
    // Inside the filter and the callbacks: the connection they are about,
    // numbered from 1 in the order the relay took them.
    int currentLink() const { return m_current; }

    // Closes the program's end of every connection and keeps the server's:
    // the program meets a lost connection while the server keeps the
    // session, as after a broken network path (program ends held open
    // after their server closed are closed too). False when the relay did
    // not get to it within 20 s.
    bool cutProgramEnds()
    {
        m_cutProgramEnds = true;
        return cutDone([this] { return !m_cutProgramEnds; });
    }
    // The same for one connection, if it is still open.
    bool cutProgramEnd(int link)
    {
        m_cutLink = link;
        return cutDone([this] { return m_cutLink == 0; });
    }

private:
    using Clock = std::chrono::steady_clock;

    // Until the relay's thread has made the cut asked for (within 20 s).
    template <class Done>
    bool cutDone(Done done)
    {
        std::unique_lock<std::mutex> lock(m_cutMutex);
        return m_cutMade.wait_for(lock, std::chrono::seconds(20), done);
    }
    void cutMade()
    {
        { std::lock_guard<std::mutex> lock(m_cutMutex); }
        m_cutMade.notify_all();
    }
    struct Chunk {
        Clock::time_point due;
        QByteArray bytes;
    };
    // ends[Program], ends[Server]; queue[i] waits to go out of ends[i];
    // read[i] counts the chunks read from ends[i].
    struct Link {
        int id = 0;
        int ends[2] = {-1, -1};
        std::deque<Chunk> queue[2];
        int read[2] = {0, 0};
        bool ending = false; // a side closed: the link closes once its queues are out
        bool cut = false;
        bool programHeld = false; // the server closed; the program's end stays open, unanswered
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    // A chunk goes on as it came, as the program's and the server's own
    // sockets send theirs: held back behind one not yet acknowledged
    // (Nagle), an answer in pieces waits for the peer's delayed
    // acknowledgement, which no real path adds.
    static void sendAtOnce(int fd)
    {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    static void close(Link &l)
    {
        for (int &end : l.ends) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }

    void accept()
    {
        const int program = ::accept(m_listen, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(m_serverPort);
        if (program >= 0 && ::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) {
            sendAtOnce(program);
            sendAtOnce(server);
            Link l;
            l.id = ++m_lastLink;
            l.ends[Program] = program;
            l.ends[Server] = server;
            m_links.push_back(std::move(l));
        } else {
            if (program >= 0)
                ::close(program);
            ::close(server);
        }
    }

    // Reads what the sides have into the other side's queue.
    void take(const std::vector<pollfd> &fds)
    {
        const Clock::time_point due = Clock::now() + m_options.delay;
        std::size_t k = 1;
        for (Link &l : m_links) {
            m_current = l.id;
            for (int i = 0; i < 2; ++i, ++k) {
                if (l.ending || l.cut || l.ends[i] < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buf[65536];
                const ssize_t n = ::read(l.ends[i], buf, sizeof buf);
                if (n <= 0) {
                    if (i == Program && m_options.programClosed)
                        m_options.programClosed();
                    if (i == Program && (m_options.programCloseIsCut || l.programHeld))
                        l.cut = true;
                    else if (i == Server && m_options.holdProgramOnServerClose
                             && m_options.holdProgramOnServerClose())
                        l.programHeld = true;
                    else
                        l.ending = true;
                    continue;
                }
                if (l.programHeld)
                    continue; // nothing answers it
                QByteArray bytes(buf, n);
                const int index = l.read[i]++;
                if (m_options.filter && !m_options.filter(Side(i), index, bytes))
                    l.cut = true;
                else if (m_options.holdBack)
                    l.queue[1 - i].push_back({due + m_options.holdBack(Side(i), index, bytes), std::move(bytes)});
                else
                    l.queue[1 - i].push_back({due, std::move(bytes)});
            }
        }
    }

    // Sends what is due and closes the links done; the next moment
    // something falls due, or none.
    Clock::time_point flush()
    {
        Clock::time_point next = Clock::time_point::max();
        const Clock::time_point now = Clock::now();
        for (Link &l : m_links) {
            for (int i = 0; i < 2 && !l.cut; ++i) {
                if (l.ends[i] < 0)
                    l.queue[i].clear(); // a closed end: nothing reaches it
                while (!l.cut && !l.queue[i].empty() && l.queue[i].front().due <= now) {
                    const QByteArray &b = l.queue[i].front().bytes;
                    if (::send(l.ends[i], b.constData(), static_cast<size_t>(b.size()), MSG_NOSIGNAL) != b.size())
                        l.cut = true;
                    l.queue[i].pop_front();
                }
                if (!l.queue[i].empty())
                    next = std::min(next, l.queue[i].front().due);
            }
            if (l.programHeld && l.cut) {
                close(l);
            } else if (l.programHeld) {
                // Its program's end is still read, to see it closed.
                if (l.ends[Server] >= 0)
                    ::close(l.ends[Server]);
                l.ends[Server] = -1;
            } else if (l.cut && m_options.keepServerOnCut) {
                ::close(l.ends[Program]);
                m_held.push_back(l.ends[Server]);
                l.ends[Program] = l.ends[Server] = -1;
            } else if (l.cut || (l.ending && l.queue[0].empty() && l.queue[1].empty())) {
                close(l);
            }
        }
        std::erase_if(m_links, [](const Link &l) { return l.ends[Program] < 0; });
        return next;
    }

    void run()
    {
        Clock::time_point next = Clock::time_point::max();
        while (!m_stop) {
            if (m_cutProgramEnds) {
                for (Link &l : m_links) {
                    ::close(l.ends[Program]);
                    if (l.ends[Server] >= 0)
                        m_held.push_back(l.ends[Server]);
                }
                m_links.clear();
                m_cutProgramEnds = false;
                cutMade();
            }
            if (const int link = m_cutLink) {
                for (Link &l : m_links) {
                    if (l.id != link)
                        continue;
                    ::close(l.ends[Program]);
                    if (l.ends[Server] >= 0)
                        m_held.push_back(l.ends[Server]);
                    l.ends[Program] = l.ends[Server] = -1;
                }
                std::erase_if(m_links, [](const Link &l) { return l.ends[Program] < 0; });
                m_cutLink = 0;
                cutMade();
            }
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Link &l : m_links)
                for (int end : l.ends)
                    fds.push_back({l.ending || end < 0 ? -1 : end, POLLIN, 0});
            // To the microsecond: poll's milliseconds would stretch each delay.
            long long wait = 20000000;
            if (next != Clock::time_point::max())
                wait = std::clamp<long long>(std::chrono::nanoseconds(next - Clock::now()).count(), 0, wait);
            const timespec timeout{0, static_cast<long>(wait)};
            if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) > 0) {
                take(fds);
                if (fds[0].revents & POLLIN)
                    accept();
            }
            next = flush();
        }
    }

    int m_serverPort;
    Options m_options;
    int m_listen = -1;
    int m_port = 0;
    std::vector<Link> m_links; // the relay thread's only
    std::vector<int> m_held;   // servers' ends kept open after cutProgramEnds() or a cut
    int m_lastLink = 0;        // the relay thread's only
    std::atomic<int> m_current{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutProgramEnds{false};
    std::atomic<int> m_cutLink{0};
    std::mutex m_cutMutex;
    std::condition_variable m_cutMade;
    std::thread m_thread;
};

// A client packet (3 bytes of length, the sequence) of COM_QUERY (3).
inline bool isQueryPacket(const QByteArray &packet)
{
    return packet.size() > 5 && packet.at(4) == 3;
}

// One whose text is a COMMIT, bare or with its waits bounded (SET
// STATEMENT ... FOR COMMIT), alone or with the release of the scope's
// named locks after it in one compound statement (not a compound that
// runs a transaction of its own: that one starts it too).
inline bool isCommitPacket(const QByteArray &packet)
{
    if (!isQueryPacket(packet))
        return false;
    const QByteArray text = packet.mid(5).trimmed().toUpper();
    const auto isCommit = [](const QByteArray &statement) {
        return statement.startsWith("COMMIT")
               || (statement.startsWith("SET STATEMENT ") && statement.endsWith(" FOR COMMIT"));
    };
    if (!text.startsWith("BEGIN NOT ATOMIC "))
        return isCommit(text);
    if (text.contains("START TRANSACTION"))
        return false;
    const QList<QByteArray> statements = text.split(';');
    return std::any_of(statements.begin(), statements.end(),
                       [&](const QByteArray &s) { return isCommit(s.trimmed()); });
}
