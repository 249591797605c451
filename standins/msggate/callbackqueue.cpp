#include "callbackqueue.h"

#include <pthread.h>

#include <algorithm>

namespace msggate {

CallbackQueue::~CallbackQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopNow = true;
        m_items.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CallbackQueue::post(Clock::time_point due, std::function<void()> call)
{
    std::unique_lock lock(m_mutex);
    if (m_stopNow)
        return;
    m_finishWhenIdle = false;
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), due,
                                     [](Clock::time_point t, const Item &i) { return t < i.due; });
    m_items.insert(at, Item{due, std::move(call)});
    if (!m_running) {
        // A thread that finished earlier is joined before a new one starts.
        if (m_thread.joinable()) {
            lock.unlock();
            m_thread.join();
            lock.lock();
        }
        m_running = true;
        m_thread = std::thread(&CallbackQueue::run, this);
    }
    m_wake.notify_all();
}

void CallbackQueue::finishAndStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_finishWhenIdle = true;
    }
    m_wake.notify_all();
}

void CallbackQueue::run()
{
    // Named, so a look at the process shows whether the thread still runs.
    pthread_setname_np(pthread_self(), "msggate-answers");
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopNow || (m_items.empty() && m_finishWhenIdle))
            break;
        if (m_items.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_items.front().due;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> call = std::move(m_items.front().call);
        m_items.pop_front();
        // The caller's callback runs without our lock: it may call us back.
        lock.unlock();
        call();
        lock.lock();
    }
    m_running = false;
}

} // namespace msggate
