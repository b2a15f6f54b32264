#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/Outcome.h"
#include "cli/QueuedSyncTarget.h"
#include "cli/RunSink.h"
#include "cli/TraceLog.h"
#include "serial/TComPort.h"

class TPortLog;
class TRunLogs;

// A job ended because the run was interrupted (Ctrl+C) before it could finish.
class EInterrupted : public std::runtime_error {
public:
    EInterrupted() : std::runtime_error("interrupted") {}
};

// What a port's job hears of Ctrl+C: whether its run is stopping, and the stretch of a write
// that the run lets finish.
class TStopSignal {
public:
    virtual ~TStopSignal() = default;
    virtual bool Stopping() const = 0;
    // Throws EInterrupted when the run is stopping already; otherwise the run waits for the
    // job until EndWrite.
    virtual void BeginWrite() = 0;
    virtual void EndWrite() = 0;
};

// One port for the length of one command: the port object, where its hand-offs wait, and its
// trace. The device is let go of when the session ends.
class TPortSession {
public:
    // `openAs`: the name or path the port object opens, where it is not `port` itself. `trace`
    // for the run's trace and `log` for the port's own (either may be null); `stop` null for a
    // job no Ctrl+C reaches.
    TPortSession(const std::string& port, TTraceLog* trace, const std::string& openAs = {}, TPortLog* log = nullptr,
                 TStopSignal* stop = nullptr);
    TPortSession(const TPortSession&) = delete;
    TPortSession& operator=(const TPortSession&) = delete;

    TComPort& Port() { return port_; }
    // Between two exchanges: the idle drain of what arrived since, as the window does while
    // it waits for the next click. A run that is stopping ends the job here (EInterrupted).
    void ServeIdle();
    // Whether Ctrl+C has asked the run to stop: a job that finished a write skips what follows.
    bool Stopping() const { return stop_ != nullptr && stop_->Stopping(); }

    // For as long as it lives: a write's frames and its port move, which Ctrl+C lets finish, so
    // that a module is never left with a new frequency and its old rate. Throws EInterrupted
    // instead when the run is stopping already.
    class TWriteUnderWay {
    public:
        explicit TWriteUnderWay(TPortSession& session);
        ~TWriteUnderWay();
        TWriteUnderWay(const TWriteUnderWay&) = delete;
        TWriteUnderWay& operator=(const TWriteUnderWay&) = delete;

    private:
        TStopSignal* stop_;
    };

private:
    TQueuedSyncTarget target_;  // before the port: its event thread posts here until it stops
    std::optional<TPortTrace> trace_;
    TStopSignal* stop_;
    TComPort port_;
};

// What a command does on one port. EComPort goes on to the runner, which makes it the port's
// port-failed outcome; EInterrupted its interrupted one.
using TPortJob = std::function<TPortOutcome(TPortSession&)>;

// One port's share of a run: the port and its job, its own so that each row of a plan can
// carry its own values.
struct TPortTask {
    std::string port;
    TPortJob job;
    std::string openAs = {};  // the device path opened under `port`'s name; empty: the name's own
    // A plan's row: what every outcome of the task carries, the runner's own (a thread refused,
    // Ctrl+C) as much as the job's.
    std::optional<int> planLine = {};
    std::optional<TModuleFields> requested = {};

    // What is opened: `openAs` when given, else `port`.
    const std::string& Opened() const { return openAs.empty() ? port : openAs; }
};

// The same job on each of `ports`, in their order.
std::vector<TPortTask> TasksOnPorts(const std::vector<std::string>& ports, const TPortJob& job);

// How many ports run at once: enough that a rack of 32 takes the time of one, few enough that
// tens of thousands of ports stay within the threads and descriptors a process may have.
inline constexpr std::size_t kPortsAtOnce = 64;

struct TRunSettings {
    TTraceLog* trace = nullptr;  // --trace; null for none
    TRunLogs* logs = nullptr;    // --log-dir: each task's log, opened as it starts; null for none
    std::size_t portsAtOnce = kPortsAtOnce;
    // Polled while the run waits: true once Ctrl+C has come.
    std::function<bool()> interrupted = [] { return false; };
    // How a port's thread is started; a test's may refuse, as a system out of threads does.
    std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> body) {
        return std::thread(std::move(body));
    };
};

// Runs the tasks, each on a thread and a session of its own and up to `portsAtOnce` at a time,
// the rest started as others end, so that a port that fails or waits out its time-outs holds
// up no other. A task's log is opened as it starts. A port's device is let go of as soon as its
// job ends, before `sink` hears of it. `sink` hears on the calling thread, of each outcome
// stamped with the task's port, device and row; the call returns when it has heard the end.
//
// Once `interrupted` says so, no task starts and no write begins: the writes under way are
// waited for, and every other task is at once `interrupted`. The threads of those that were in
// an exchange are left to it; the caller then ends the process (EndInterruptedRun) while
// `trace` still lives.
void RunOnEveryPort(const std::vector<TPortTask>& tasks, const TRunSettings& settings, TRunSink& sink);
