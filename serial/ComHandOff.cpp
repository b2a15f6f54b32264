#include "serial/ComHandOff.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "serial/TComPort.h"
#include "serial/TComSyncTarget.h"

struct TComHandOff::TState {
    explicit TState(TComPort& owner) : port(owner) {}

    TComPort& port;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;   // the thread waits for `events` to be handled
    bool finished = false;  // the thread function has returned
    TComEvents events = 0;
    std::thread::id server;  // the thread running HandleEvents for the pending events, if any
};

namespace {

using TState = TComHandOff::TState;

// Runs on the port's owning thread: handles the pending events, if any, and releases the
// event thread, also when handling throws (the exception then goes on to the caller).
void ServeHandOff(TState& state)
{
    TComEvents events = 0;
    {
        const std::lock_guard lock(state.mutex);
        if (!state.pending || state.server != std::thread::id())
            return;
        events = state.events;
        state.server = std::this_thread::get_id();
    }
    struct TRelease {
        TState& state;
        ~TRelease()
        {
            {
                const std::lock_guard lock(state.mutex);
                state.pending = false;
                state.server = std::thread::id();
            }
            state.changed.notify_all();
        }
    } release{state};
    state.port.HandleEvents(events);
}

}  // namespace

TComHandOff::TComHandOff(TComPort& port, TComSyncTarget* target)
    : state_(std::make_shared<TState>(port)), target_(target)
{
}

TComHandOff::~TComHandOff() = default;

bool TComHandOff::HandOver(TComEvents events) const
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->pending = true;
        state_->events = events;
    }
    state_->changed.notify_all();  // a stop already waiting serves it

    if (target_ != nullptr) {
        try {
            target_->Post([weak = std::weak_ptr<TState>(state_)] {
                if (const auto alive = weak.lock())
                    ServeHandOff(*alive);
            });
        } catch (...) {
            const std::lock_guard lock(state_->mutex);
            state_->pending = false;
            return false;
        }
    }

    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return !state_->pending; });
    return true;
}

void TComHandOff::ThreadEnded() const noexcept
{
    // Once `finished` is seen this object may go at any moment (a thread left to its driver is
    // not joined), so what the notification needs is held here.
    const std::shared_ptr<TState> state = state_;
    {
        const std::lock_guard lock(state->mutex);
        state->finished = true;
    }
    state->changed.notify_all();
}

void TComHandOff::ServeUntilThreadEnded() const noexcept
{
    std::unique_lock lock(state_->mutex);
    if (state_->server == std::this_thread::get_id()) {
        // Called from inside the hand-off being served (a drain that found the device gone
        // lets go of it): the thread waits for this very call, which cannot end before we
        // do. Let the thread go now; the next thing it sees is the stop signal.
        state_->pending = false;
        state_->changed.notify_all();
    }
    while (!state_->finished) {
        if (state_->pending && state_->server == std::thread::id()) {
            lock.unlock();
            try {
                ServeHandOff(*state_);
            } catch (...) {
                // The device is being released; a failed last drain changes nothing.
            }
            lock.lock();
            continue;
        }
        state_->changed.wait(lock);
    }
}

bool TComHandOff::ThreadRunning() const
{
    const std::lock_guard lock(state_->mutex);
    return !state_->finished;
}
