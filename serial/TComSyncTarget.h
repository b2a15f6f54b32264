#pragma once

#include <functional>

// The owning thread's side of the event thread's hand-off. The event thread calls Post and
// then waits until the call has run; the implementation must run `call` on the thread that owns
// the port, while no operation is under way there (in the window: a queued call into the GUI
// thread; in mt307c: a queue the port's worker thread serves between two exchanges). Post
// itself must not block. The call may throw EComPort; the implementation shows it like any handler failure.
// A call that runs after its port was closed or destroyed does nothing.
class TComSyncTarget {
public:
    virtual ~TComSyncTarget() = default;
    virtual void Post(std::function<void()> call) = 0;
};
