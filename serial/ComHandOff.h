#pragma once

#include <memory>

#include "serial/ComSettings.h"

class TComPort;
class TComSyncTarget;

// The event thread's synchronous hand-off to the thread that owns the port (the window's
// user-interface thread, or a port's worker thread in mt307c), the same on every platform. The
// event thread hands events over and waits until TComPort::HandleEvents has run on the owning
// thread (posted through the sync target). Stopping serves a pending
// hand-off on the stopping thread, so it never deadlocks; stopping from inside a hand-off
// releases the event thread from it instead.
class TComHandOff {
public:
    TComHandOff(TComPort& port, TComSyncTarget* target);
    ~TComHandOff();
    TComHandOff(const TComHandOff&) = delete;
    TComHandOff& operator=(const TComHandOff&) = delete;

    // Event thread: hands `events` over and waits until they have been handled. False when
    // they cannot be handed over at all.
    bool HandOver(TComEvents events) const;
    // Event thread, last thing it does: its watch is over.
    void ThreadEnded() const noexcept;

    // Stopping thread, after the event thread was told to stop: waits until it has ended,
    // serving a pending hand-off meanwhile (its failures are dropped: the port is going away).
    void ServeUntilThreadEnded() const noexcept;
    bool ThreadRunning() const;

    // What the event thread and the posted calls share; posted calls hold it weakly, so a call
    // that runs after the hand-off is gone does nothing.
    struct TState;

private:
    std::shared_ptr<TState> state_;
    TComSyncTarget* target_;
};
