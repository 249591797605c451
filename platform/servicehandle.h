#pragma once

#include <memory>

// The process-wide instance behind a seam (message boxes, launcher, ...):
// the real Default, made when first asked for, unless a test swapped in
// its own.
namespace platform {

template <class Service, class Default>
class ServiceHandle {
public:
    static Service &get()
    {
        std::unique_ptr<Service> &service = slot();
        if (!service)
            service = std::make_unique<Default>();
        return *service;
    }

    // The previous one comes back so that a test can restore it.
    static std::unique_ptr<Service> swap(std::unique_ptr<Service> next)
    {
        std::unique_ptr<Service> previous = std::move(slot());
        slot() = std::move(next);
        return previous;
    }

private:
    static std::unique_ptr<Service> &slot()
    {
        static std::unique_ptr<Service> service;
        return service;
    }
};

// Installs a Recorder through Install (the seam's set function) while this
// object lives, then puts the previous service back.
template <class Recorder, auto Install>
class ScopedRecorder {
public:
    ScopedRecorder()
    {
        auto recorder = std::make_unique<Recorder>();
        m_recorder = recorder.get();
        m_previous = Install(std::move(recorder));
    }
    ~ScopedRecorder() { Install(std::move(m_previous)); }
    ScopedRecorder(const ScopedRecorder &) = delete;
    ScopedRecorder &operator=(const ScopedRecorder &) = delete;

    Recorder *operator->() { return m_recorder; }
    Recorder &operator*() { return *m_recorder; }

private:
    Recorder *m_recorder;
    decltype(Install(nullptr)) m_previous;
};

} // namespace platform
