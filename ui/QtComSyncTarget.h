#pragma once

#include <QObject>

#include "serial/TComSyncTarget.h"
#include "ui/HandlerGuard.h"

// The port's event-thread hand-off, run as a queued call in the thread that created this
// object (the GUI thread): it runs when that thread is idle in an event loop, the nested loop
// of a message box included. A failure of the call goes to the failure display.
// Calls still queued when this object is destroyed are dropped, so it must outlive the port.
class TQtComSyncTarget : public TComSyncTarget {
public:
    explicit TQtComSyncTarget(TFailureDisplay display);

    // Thread-safe; never blocks.
    void Post(std::function<void()> call) override;

private:
    TFailureDisplay display_;
    QObject context_;  // lives in the creating thread; its destruction drops pending calls
};
