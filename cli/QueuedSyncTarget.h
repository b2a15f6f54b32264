#pragma once

#include <functional>

#include "serial/ComCallQueue.h"
#include "serial/TComSyncTarget.h"

// The port's hand-offs for a program without an event loop: they wait here until the command
// is between two exchanges with the module and serves them, so that the idle drain never runs
// while an operation waits for bytes. What is still queued when the port closes is served by
// the close itself.
class TQueuedSyncTarget : public TComSyncTarget {
public:
    void Post(std::function<void()> call) override;  // from the event thread
    // Runs what is queued, in order, on the calling thread; an EComPort goes on to the caller.
    void ServePending();

private:
    TComCallQueue calls_;
};
