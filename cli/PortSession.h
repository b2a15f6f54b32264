#pragma once

#include <optional>
#include <string>

#include "cli/QueuedSyncTarget.h"
#include "cli/TraceLog.h"
#include "serial/TComPort.h"

// One port for the length of one command: the port object, where its hand-offs wait, and its
// trace. The device is let go of when the session ends.
class TPortSession {
public:
    TPortSession(const std::string& port, TTraceLog* trace);
    TPortSession(const TPortSession&) = delete;
    TPortSession& operator=(const TPortSession&) = delete;

    TComPort& Port() { return port_; }
    // Between two exchanges: the idle drain of what arrived since, as the window does while
    // it waits for the next click.
    void ServeIdle() { target_.ServePending(); }

private:
    TQueuedSyncTarget target_;  // before the port: its event thread posts here until it stops
    std::optional<TPortTrace> trace_;
    TComPort port_;
};
