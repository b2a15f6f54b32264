#pragma once

#include <memory>
#include <thread>

#include "serial/ComHandOff.h"

class TComPort;
class TComSyncTarget;

// What the event thread watches; each platform defines it (serial/posix/ComWatchedDevice.h,
// serial/windows/ComWatchedDevice.h), and its port object builds it.
struct TComWatchedDevice;

// The event thread of an open port. It waits, with no time limit, for a port event or its stop
// signal, and hands each event synchronously to the thread that owns the port (TComHandOff). A
// hang-up or loss of the device is handed over once as evHangUp and then ends the thread. A
// failed wait that is no loss ends it too, leaving the port open; on Windows, where drivers
// fail single waits, it is first made again, until three fail within a second. It never
// spins. What it waits on, and how it is stopped, is the platform's
// (serial/posix/TComThread.cpp, serial/windows/TComThread.cpp).
class TComThread {
public:
    // Starts watching `device` (owned by the port, open for the thread's whole life).
    // Raises EComPort error 1 when the thread or what it needs cannot be set up.
    TComThread(const TComWatchedDevice& device, TComPort& port, TComSyncTarget* target);
    ~TComThread();  // Stop()
    TComThread(const TComThread&) = delete;
    TComThread& operator=(const TComThread&) = delete;

    // Signals stop and waits for the thread to end (on Windows, a driver that ends no pending
    // wait delays it by well under a second); a hand-off pending meanwhile is served on
    // the calling (owning) thread, so this never deadlocks. Failures of that last
    // hand-off are dropped: the port is going away. Called from inside a hand-off (a drain
    // that lets go of a lost device), it releases the thread from that hand-off instead of
    // waiting for it. Idempotent. A thread that had to leave its wait to the driver
    // (LeftAWaitToTheDriver) is not waited for here: it ends only once the device's handle is
    // closed, so the port closes it first and the destructor then waits for the thread a
    // bounded time, and lets it go when it has still not ended.
    void Stop() noexcept;

    bool Running() const;

    // Windows: whether the stop had to give up a wait that the driver ended neither for the
    // emptied mask nor for a cancel. From then on the thread touches nothing of the port's,
    // and the driver may keep the device until it completes that wait. Never on POSIX.
    bool LeftAWaitToTheDriver() const;

    struct TStopSignal;  // the platform's

private:
    void SignalStop() noexcept;

    TComHandOff handOff_;
    std::unique_ptr<TStopSignal> stopSignal_;
    std::thread thread_;
};
