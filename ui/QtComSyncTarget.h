#pragma once

#include <memory>

#include "serial/TComSyncTarget.h"
#include "ui/HandlerGuard.h"

// The port's event-thread hand-off into the thread that created this object (the GUI thread):
// a posted call runs when that thread is idle in an event loop, the nested loop of a message
// box included, never while a handler blocks it. A failure of the call goes to the failure
// display. Calls still pending when this object is destroyed are dropped, so it must outlive
// the port.
class TQtComSyncTarget : public TComSyncTarget {
public:
    explicit TQtComSyncTarget(TFailureDisplay display);
    ~TQtComSyncTarget() override;
    TQtComSyncTarget(const TQtComSyncTarget&) = delete;
    TQtComSyncTarget& operator=(const TQtComSyncTarget&) = delete;

    // Thread-safe; never blocks.
    void Post(std::function<void()> call) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
