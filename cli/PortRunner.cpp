#include "cli/PortRunner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "cli/PortFailure.h"
#include "serial/EComPort.h"

namespace {

TPortOutcome RunOnPort(const std::string& port, TTraceLog* trace, const TPortJob& job)
{
    TPortOutcome outcome;
    try {
        TPortSession session(port, trace);
        outcome = job(session);
    } catch (const EComPort& failure) {
        outcome = PortFailureOutcome(failure);
    } catch (const std::exception& failure) {
        // Not the port's own failure (a thread or memory the system refused): the port was
        // not used all the same.
        outcome = TPortOutcome{};
        outcome.kind = TOutcomeKind::PortFailed;
        outcome.message = failure.what();
    }
    outcome.port = port;
    outcome.device = DevicePathForPort(port);
    return outcome;
}

}  // namespace

void RunOnEveryPort(const std::vector<std::string>& ports, TTraceLog* trace, const TPortJob& job,
                    const TFinishedCall& finished)
{
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<std::pair<std::size_t, TPortOutcome>> done;

    std::vector<std::jthread> workers;
    workers.reserve(ports.size());
    for (std::size_t index = 0; index < ports.size(); ++index) {
        workers.emplace_back([&, index] {
            TPortOutcome outcome = RunOnPort(ports[index], trace, job);
            {
                const std::lock_guard lock(mutex);
                done.emplace_back(index, std::move(outcome));
            }
            ended.notify_one();
        });
    }

    for (std::size_t reported = 0; reported < ports.size(); ++reported) {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return !done.empty(); });
        auto [index, outcome] = std::move(done.front());
        done.pop_front();
        lock.unlock();
        finished(index, outcome);
    }
}
