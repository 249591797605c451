#pragma once

// A link with a round trip of its own on loopback: a relay that passes
// every byte between the program and the server after a fixed delay each
// way, as a store's line to the chain's database adds to each statement.
// Header only, like benchdb.h.
#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

namespace benchlink {

class DelayRelay {
public:
    // Relays 127.0.0.1:port() to 127.0.0.1:serverPort, each way after
    // delay; port() is 0 when no port could be had.
    DelayRelay(int serverPort, std::chrono::microseconds delay) : m_serverPort(serverPort), m_delay(delay)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(m_listen, 8) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~DelayRelay()
    {
        m_stop = true;
        m_thread.join();
        for (const Link &l : m_links) {
            ::close(l.ends[0]);
            ::close(l.ends[1]);
        }
        ::close(m_listen);
    }
    DelayRelay(const DelayRelay &) = delete;
    DelayRelay &operator=(const DelayRelay &) = delete;

    int port() const { return m_port; }

private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        QByteArray bytes;
    };
    // ends[0] the program's, ends[1] the server's; queue[i] waits to go out
    // of ends[i].
    struct Link {
        int ends[2];
        std::deque<Chunk> queue[2];
        bool closed = false;
    };

    static sockaddr_in loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }

    void accept()
    {
        const int program = ::accept(m_listen, nullptr, nullptr);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(m_serverPort);
        if (program >= 0 && ::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) {
            m_links.push_back(Link{{program, server}, {}, false});
        } else {
            ::close(program);
            ::close(server);
        }
    }

    // Sends what is due; the next moment something falls due, or none.
    Clock::time_point flush()
    {
        Clock::time_point next = Clock::time_point::max();
        const Clock::time_point now = Clock::now();
        for (Link &l : m_links) {
            for (int i = 0; i < 2; ++i) {
                while (!l.queue[i].empty() && l.queue[i].front().due <= now) {
                    const QByteArray &b = l.queue[i].front().bytes;
                    if (::write(l.ends[i], b.constData(), static_cast<size_t>(b.size())) != b.size())
                        l.closed = true;
                    l.queue[i].pop_front();
                }
                if (!l.queue[i].empty())
                    next = std::min(next, l.queue[i].front().due);
            }
        }
        return next;
    }

    void run()
    {
        while (!m_stop) {
            const Clock::time_point next = flush();
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Link &l : m_links)
                for (int end : l.ends)
                    fds.push_back({l.closed ? -1 : end, POLLIN, 0});
            // To the microsecond: poll's milliseconds would stretch each delay.
            long long wait = 20000000;
            if (next != Clock::time_point::max())
                wait = std::clamp<long long>(std::chrono::nanoseconds(next - Clock::now()).count(), 0, wait);
            const timespec timeout{0, static_cast<long>(wait)};
            if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                accept();
            const Clock::time_point due = Clock::now() + m_delay;
            std::size_t k = 1;
            for (Link &l : m_links) {
                for (int i = 0; i < 2 && k < fds.size(); ++i, ++k) {
                    if (!(fds[k].revents & (POLLIN | POLLHUP)))
                        continue;
                    char buf[65536];
                    const ssize_t n = ::read(l.ends[i], buf, sizeof buf);
                    if (n <= 0)
                        l.closed = true; // the other end finds out when the program or server does
                    else
                        l.queue[1 - i].push_back({due, QByteArray(buf, n)});
                }
            }
        }
    }

    int m_serverPort;
    std::chrono::microseconds m_delay;
    int m_listen = -1;
    int m_port = 0;
    std::vector<Link> m_links; // the relay thread's only
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace benchlink
