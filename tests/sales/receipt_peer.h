#pragma once

#include "support/ptypair.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// The printer's end of a pty pair: a thread of its own collects every byte
// the program sends and, when given a status reply, answers the status
// request DLE EOT 2 with it. A thread, because the driver waits for the
// reply on the window thread.
class ReceiptPrinterPeer {
public:
    static constexpr int kNoReply = -1;

    explicit ReceiptPrinterPeer(const PtyPair &pair, int statusReply = kNoReply) : m_reply(statusReply)
    {
        m_fd = ::open(pair.second().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~ReceiptPrinterPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReceiptPrinterPeer(const ReceiptPrinterPeer &) = delete;
    ReceiptPrinterPeer &operator=(const ReceiptPrinterPeer &) = delete;

    bool isReady() const { return m_fd >= 0; }

    // What arrived so far.
    QByteArray received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }
    // Waits (generously) until at least n bytes arrived; returns them all.
    QByteArray waitFor(qsizetype n) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            QByteArray bytes = received();
            if (bytes.size() >= n || std::chrono::steady_clock::now() > deadline)
                return bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    void run()
    {
        const QByteArray request("\x10\x04\x02", 3);
        bool answered = false;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            bool ask = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bytes.append(buffer, n);
                ask = !answered && m_bytes.contains(request);
            }
            if (ask && m_reply != kNoReply) {
                const char reply = static_cast<char>(m_reply);
                answered = ::write(m_fd, &reply, 1) == 1;
            }
        }
    }

    int m_fd = -1;
    int m_reply;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
    std::thread m_thread;
};
