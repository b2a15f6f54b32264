#pragma once

#include <memory>
#include <thread>

#include "serial/ComSettings.h"
#include "serial/UniqueFd.h"

class TComPort;
class TComSyncTarget;

// The event thread of an open port. It waits, with no time limit, for received data or its
// stop signal. Received data is handed to the user-interface thread synchronously: the thread
// posts a call through the sync target and waits until TComPort::HandleEvents has run there.
// A hang-up or error of the device is handed over the same way (evHangUp) and then ends the
// thread, as a failed wait does (it never spins).
class TComThread {
public:
    // Starts watching `fd` (owned by the port, open for the thread's whole life).
    // Raises EComPort error 1 when the stop signal or the thread cannot be created.
    TComThread(int fd, TComPort& port, TComSyncTarget* target);
    ~TComThread();  // Stop()
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Signals stop and waits for the thread to end; a hand-off pending meanwhile is served on
    // the calling (user-interface) thread, so this never deadlocks. Failures of that last
    // hand-off are dropped: the port is going away. Called from inside a hand-off (a drain
    // that lets go of a lost device), it releases the thread from that hand-off instead of
    // waiting for it. Idempotent.
    void Stop() noexcept;

    bool Running() const;

    // What the thread and its posted calls share; posted calls hold it weakly, so a call that
    // runs after the thread is gone does nothing.
    struct THandOff;

private:
    std::shared_ptr<THandOff> handOff_;
    TUniqueFd stopSignal_;
    std::thread thread_;
};
