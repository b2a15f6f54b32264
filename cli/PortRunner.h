#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Outcome.h"
#include "cli/QueuedSyncTarget.h"
#include "cli/TraceLog.h"
#include "serial/TComPort.h"

// One port for the length of one command: the port object, where its hand-offs wait, and its
// trace. The device is let go of when the session ends.
class TPortSession {
public:
    // `openAs`: the name or path the port object opens, where it is not `port` itself.
    TPortSession(const std::string& port, TTraceLog* trace, const std::string& openAs = {});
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

// What a command does on one port. EComPort goes on to the runner, which makes it the port's
// port-failed outcome.
using TPortJob = std::function<TPortOutcome(TPortSession&)>;

// One port's share of a run: the port and its job, its own so that each row of a plan can
// carry its own values.
struct TPortTask {
    std::string port;
    TPortJob job;
    std::string openAs = {};  // the device path opened under `port`'s name; empty: the name's own
};

// The same job on each of `ports`, in their order.
std::vector<TPortTask> TasksOnPorts(const std::vector<std::string>& ports, const TPortJob& job);

using TFinishedCall = std::function<void(std::size_t index, const TPortOutcome& outcome)>;

// Runs every task at once, each on a thread and a session of its own, so that a port that
// fails or waits out its time-outs holds up no other. A port's device is let go of as soon as
// its job ends, before `finished` hears of it. `finished` runs on the calling thread, once per
// task with its index, in the order the tasks end; the call returns when all have.
void RunOnEveryPort(const std::vector<TPortTask>& tasks, TTraceLog* trace, const TFinishedCall& finished);

// RunOnEveryPort with the line's output: each outcome printed as it ends (TOutcomePrinter), the
// trace on `errors` with --trace. Returns the highest exit code of the tasks.
int RunAndPrint(const std::vector<TPortTask>& tasks, const TCommandLine& line, std::ostream& out, std::ostream& errors);
