#pragma once

#include <windows.h>

#include <memory>
#include <thread>

#include "serial/ComSettings.h"

class TCommApi;
class TComPort;
class TComSyncTarget;

// The event thread of an open port on Windows. It sets the port's event mask, then waits with
// WaitCommEvent, with no time limit, for a port event or its stop signal, and hands each
// event's members synchronously to the user-interface thread (TComPort::HandleEvents through
// the sync target). Any failure of the wait ends it; one that says the device is gone is
// handed over first as evHangUp. On its way out it empties the mask and clears both queues.
class TComThread {
public:
    // Raises EComPort error 1 when the mask, the stop signal or the thread cannot be set up.
    TComThread(TCommApi& api, HANDLE device, TComEvents mask, TComPort& port, TComSyncTarget* target);
    ~TComThread();  // Stop()
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Signals stop and waits for the thread to end, serving a pending hand-off meanwhile, so it
    // never deadlocks; called from inside a hand-off, it lets that hand-off go first. Idempotent.
    void Stop() noexcept;
    bool Running() const;

    struct THandOff;

private:
    std::shared_ptr<THandOff> handOff_;
    HANDLE stopSignal_ = nullptr;
    std::thread thread_;
};

// Whether a failure code of a transfer or wait says the device is gone (unplugged, the other
// end hung up, or the stub Wine keeps for a vanished device), rather than refusing one call.
bool CommDeviceIsGone(DWORD error);
