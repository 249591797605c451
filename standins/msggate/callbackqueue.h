#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The stand-in's own thread, which delivers the service's answers some time
// after a submit, as the real service does over its connection. An unbind
// lets it finish what it owes and stop; unloading the library stops it at
// once and drops what is left.
namespace msggate {

class CallbackQueue {
public:
    using Clock = std::chrono::steady_clock;

    ~CallbackQueue();
    void post(Clock::time_point due, std::function<void()> call);
    void finishAndStop();

private:
    struct Item {
        Clock::time_point due;
        std::function<void()> call;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_items;
    std::thread m_thread;
    bool m_running = false;
    bool m_finishWhenIdle = false;
    bool m_stopNow = false;
};

} // namespace msggate
