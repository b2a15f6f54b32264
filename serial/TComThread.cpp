#include "serial/TComThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>

#include "serial/SystemFailure.h"
#include "serial/TComPort.h"
#include "serial/TComSyncTarget.h"

struct TComThread::THandOff {
    explicit THandOff(TComPort& owner) : port(owner) {}

    TComPort& port;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;   // the thread waits for `events` to be handled
    bool finished = false;  // the thread function has returned
    TComEvents events = 0;
    std::thread::id server;  // the thread running HandleEvents for the pending events, if any
};

namespace {

using THandOff = TComThread::THandOff;

// Runs on the user-interface thread: handles the pending events, if any, and releases the
// event thread, also when handling throws (the exception then goes on to the caller).
void ServeHandOff(THandOff& handOff)
{
    TComEvents events = 0;
    {
        const std::lock_guard lock(handOff.mutex);
        if (!handOff.pending || handOff.server != std::thread::id())
            return;
        events = handOff.events;
        handOff.server = std::this_thread::get_id();
    }
    struct TRelease {
        THandOff& handOff;
        ~TRelease()
        {
            {
                const std::lock_guard lock(handOff.mutex);
                handOff.pending = false;
                handOff.server = std::thread::id();
            }
            handOff.changed.notify_all();
        }
    } release{handOff};
    handOff.port.HandleEvents(events);
}

// Hands `events` over and waits until they have been handled. False when they cannot be
// handed over at all.
bool HandOver(const std::shared_ptr<THandOff>& handOff, TComEvents events, TComSyncTarget* target)
{
    {
        const std::lock_guard lock(handOff->mutex);
        handOff->pending = true;
        handOff->events = events;
    }
    handOff->changed.notify_all();  // a Stop() already waiting serves it

    if (target != nullptr) {
        try {
            target->Post([weak = std::weak_ptr<THandOff>(handOff)] {
                if (const auto alive = weak.lock())
                    ServeHandOff(*alive);
            });
        } catch (...) {
            const std::lock_guard lock(handOff->mutex);
            handOff->pending = false;
            return false;
        }
    }

    std::unique_lock lock(handOff->mutex);
    handOff->changed.wait(lock, [&] { return !handOff->pending; });
    return true;
}

void WatchDevice(const std::shared_ptr<THandOff>& handOff, int fd, int stopSignal, TComSyncTarget* target)
{
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {stopSignal, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;
        // A device that is unplugged, or whose other end hung up, stays "readable" forever:
        // report it once, so that the port lets go of it, and watch no more.
        if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            HandOver(handOff, evHangUp, target);
            return;
        }
        if ((watched[0].revents & POLLIN) != 0 && !HandOver(handOff, evRxChar, target))
            return;
    }
}

}  // namespace

TComThread::TComThread(int fd, TComPort& port, TComSyncTarget* target)
    : handOff_(std::make_shared<THandOff>(port)), stopSignal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!stopSignal_)
        RaiseSystemFailure(CE_OpenFailed);
    try {
        thread_ = std::thread([handOff = handOff_, fd, stopSignal = stopSignal_.Get(), target] {
            WatchDevice(handOff, fd, stopSignal, target);
            {
                const std::lock_guard lock(handOff->mutex);
                handOff->finished = true;
            }
            handOff->changed.notify_all();
        });
    } catch (const std::system_error& error) {
        RaiseSystemFailure(CE_OpenFailed, error.code().value());
    }
}

TComThread::~TComThread()
{
    Stop();
}

void TComThread::Stop() noexcept
{
    if (!thread_.joinable())
        return;

    const std::uint64_t one = 1;
    while (::write(stopSignal_.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }

    std::unique_lock lock(handOff_->mutex);
    if (handOff_->server == std::this_thread::get_id()) {
        // Called from inside the hand-off being served (a drain that found the device gone
        // lets go of it): the thread waits for this very call, which cannot end before we
        // do. Let the thread go now; the next thing it sees is the stop signal.
        handOff_->pending = false;
        handOff_->changed.notify_all();
    }
    while (!handOff_->finished) {
        if (handOff_->pending && handOff_->server == std::thread::id()) {
            lock.unlock();
            try {
                ServeHandOff(*handOff_);
            } catch (...) {
                // The device is being released; a failed last drain changes nothing.
            }
            lock.lock();
            continue;
        }
        handOff_->changed.wait(lock);
    }
    lock.unlock();
    thread_.join();
}

bool TComThread::Running() const
{
    const std::lock_guard lock(handOff_->mutex);
    return !handOff_->finished;
}
