#pragma once

#include <functional>

// The user-interface side of the event thread's hand-off. The event thread calls Post and
// then waits until the call has run; the implementation must run `call` on the user-interface
// thread when that thread is idle (in Qt: a queued call into the GUI thread). Post itself must
// not block. The call may throw EComPort; the implementation shows it like any handler failure.
// A call that runs after its port was closed or destroyed does nothing.
class TComSyncTarget {
public:
    virtual ~TComSyncTarget() = default;
    virtual void Post(std::function<void()> call) = 0;
};
