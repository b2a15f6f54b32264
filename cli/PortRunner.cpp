#include "cli/PortRunner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "serial/EComPort.h"

TPortSession::TPortSession(const std::string& port, TTraceLog* trace, const std::string& openAs)
{
    if (trace != nullptr) {
        trace_.emplace(*trace, port);
        port_.SetTransferObserver(&*trace_);
    }
    port_.SetSyncTarget(&target_);
    port_.SetPort(openAs.empty() ? port : openAs);
}

namespace {

TPortOutcome RunOnPort(const TPortTask& task, TTraceLog* trace)
{
    TPortOutcome outcome;
    try {
        TPortSession session(task.port, trace, task.openAs);
        outcome = task.job(session);
    } catch (const EComPort& failure) {
        outcome = PortFailureOutcome(failure);
    } catch (const std::exception& failure) {
        // Not the port's own failure (a thread or memory the system refused): the port was
        // not used all the same.
        outcome = TPortOutcome{};
        outcome.kind = TOutcomeKind::PortFailed;
        outcome.message = failure.what();
    }
    outcome.port = task.port;
    outcome.device = DevicePathForPort(task.openAs.empty() ? task.port : task.openAs);
    return outcome;
}

}  // namespace

std::vector<TPortTask> TasksOnPorts(const std::vector<std::string>& ports, const TPortJob& job)
{
    std::vector<TPortTask> tasks;
    tasks.reserve(ports.size());
    for (const std::string& port : ports)
        tasks.push_back({port, job, {}});
    return tasks;
}

void RunOnEveryPort(const std::vector<TPortTask>& tasks, TTraceLog* trace, const TFinishedCall& finished)
{
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<std::pair<std::size_t, TPortOutcome>> done;

    std::vector<std::jthread> workers;
    workers.reserve(tasks.size());
    for (std::size_t index = 0; index < tasks.size(); ++index) {
        workers.emplace_back([&, index] {
            TPortOutcome outcome = RunOnPort(tasks[index], trace);
            {
                const std::lock_guard lock(mutex);
                done.emplace_back(index, std::move(outcome));
            }
            ended.notify_one();
        });
    }

    for (std::size_t reported = 0; reported < tasks.size(); ++reported) {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return !done.empty(); });
        auto [index, outcome] = std::move(done.front());
        done.pop_front();
        lock.unlock();
        finished(index, outcome);
    }
}

int RunAndPrint(const std::vector<TPortTask>& tasks, const TCommandLine& line, std::ostream& out, std::ostream& errors)
{
    TLineStream errorLines(errors);
    TTraceLog trace(errorLines);
    TOutcomePrinter printer(line.json, out, errorLines);
    RunOnEveryPort(tasks, line.trace ? &trace : nullptr,
                   [&](std::size_t index, const TPortOutcome& outcome) { printer.Finished(index, outcome); });
    return printer.ExitCode();
}
