#include "cli/PortRunner.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "cli/Platform.h"
#include "cli/PortLog.h"
#include "serial/EComPort.h"

TPortSession::TPortSession(const std::string& port, TTraceLog* trace, const std::string& openAs, TPortLog* log,
                           TStopSignal* stop)
    : stop_(stop)
{
    if (trace != nullptr) {
        trace_.emplace(*trace, port, log);
        port_.SetTransferObserver(&*trace_);
    }
    port_.SetSyncTarget(&target_);
    port_.SetPort(openAs.empty() ? port : openAs);
}

void TPortSession::ServeIdle()
{
    if (Stopping())
        throw EInterrupted();
    target_.ServePending();
}

TPortSession::TWriteUnderWay::TWriteUnderWay(TPortSession& session) : stop_(session.stop_)
{
    if (stop_ != nullptr)
        stop_->BeginWrite();
}

TPortSession::TWriteUnderWay::~TWriteUnderWay()
{
    if (stop_ != nullptr)
        stop_->EndWrite();
}

namespace {

TPortOutcome InterruptedOutcome()
{
    TPortOutcome outcome;
    outcome.kind = TOutcomeKind::Interrupted;
    outcome.message = "Interrupted (Ctrl+C).";
    return outcome;
}

// Not the port's own failure (a thread or memory the system refused): the port was not used
// all the same.
TPortOutcome SystemRefusalOutcome(const std::exception& failure)
{
    TPortOutcome outcome;
    outcome.kind = TOutcomeKind::PortFailed;
    outcome.message = failure.what();
    return outcome;
}

// The one place an outcome is stamped with what its task knows of it: the port, and a plan's row.
TPortOutcome Named(TPortOutcome outcome, const TPortTask& task)
{
    outcome.port = task.port;
    outcome.device = DevicePathForPort(task.Opened());
    if (task.planLine)
        outcome.planLine = task.planLine;
    if (task.requested)
        outcome.requested = task.requested;
    return outcome;
}

// Where each task of a run stands. The run's thread moves a task from Waiting to Running and,
// on Ctrl+C, from Running to Abandoned; the task's own thread moves it in and out of Writing
// and to Finished.
enum class TPhase { Waiting, Running, Writing, Finished, Abandoned };

// What a run's thread and its ports' threads share. Held by each port's thread too, so that
// one left in an exchange after Ctrl+C never reaches a run that has gone.
struct TRun {
    explicit TRun(const std::vector<TPortTask>& tasks) : tasks(tasks), phases(tasks.size(), TPhase::Waiting) {}

    const std::vector<TPortTask> tasks;
    std::mutex mutex;
    std::condition_variable ended;
    std::deque<std::pair<std::size_t, TPortOutcome>> done;  // guarded by mutex, like the rest
    std::vector<TPhase> phases;
    bool stopping = false;
};

class TTaskStop : public TStopSignal {
public:
    TTaskStop(TRun& run, std::size_t index) : run_(run), index_(index) {}

    bool Stopping() const override
    {
        const std::lock_guard lock(run_.mutex);
        return run_.stopping;
    }
    void BeginWrite() override
    {
        const std::lock_guard lock(run_.mutex);
        if (run_.stopping)
            throw EInterrupted();
        run_.phases[index_] = TPhase::Writing;
    }
    void EndWrite() override
    {
        const std::lock_guard lock(run_.mutex);
        run_.phases[index_] = TPhase::Running;
    }

private:
    TRun& run_;
    std::size_t index_;
};

TPortOutcome RunOnPort(const TPortTask& task, TTraceLog* trace, TPortLog* log, TStopSignal* stop)
{
    TPortOutcome outcome;
    try {
        TPortSession session(task.port, trace, task.openAs, log, stop);
        outcome = task.job(session);
    } catch (const EComPort& failure) {
        outcome = PortFailureOutcome(failure);
    } catch (const EInterrupted&) {
        outcome = InterruptedOutcome();
    } catch (const std::exception& failure) {
        outcome = SystemRefusalOutcome(failure);
    }
    return Named(std::move(outcome), task);
}

void WorkOn(const std::shared_ptr<TRun>& run, std::size_t index, TTraceLog* trace, const std::shared_ptr<TPortLog>& log)
{
    TTaskStop stop(*run, index);
    TPortOutcome outcome = RunOnPort(run->tasks[index], trace, log.get(), &stop);
    {
        const std::lock_guard lock(run->mutex);
        if (run->phases[index] != TPhase::Abandoned)
            run->phases[index] = TPhase::Finished;
        run->done.emplace_back(index, std::move(outcome));
    }
    run->ended.notify_all();
}

// The run's own thread: starts the tasks, hears them end, and stops the run on Ctrl+C.
class TRunner {
public:
    TRunner(const std::vector<TPortTask>& tasks, const TRunSettings& settings, TRunSink& sink)
        : run_(std::make_shared<TRun>(tasks)), settings_(settings), sink_(sink), threads_(tasks.size())
    {
    }

    void Run()
    {
        // How often the wait looks at the interruption flag, which the handler cannot signal.
        constexpr auto kInterruptionPoll = std::chrono::milliseconds(20);
        const std::size_t count = run_->tasks.size();
        while (reported_ < count) {
            StartWhatMay();
            std::unique_lock lock(run_->mutex);
            run_->ended.wait_for(lock, kInterruptionPoll, [&] { return !run_->done.empty(); });
            std::deque<std::pair<std::size_t, TPortOutcome>> ended = std::move(run_->done);
            run_->done.clear();
            std::vector<std::size_t> abandoned;
            const bool stopNow = !run_->stopping && settings_.interrupted();
            if (stopNow)
                abandoned = StopLocked();
            // A task given up on Ctrl+C was told as interrupted then; what it ended with is not.
            std::vector<bool> toldAlready;
            for (const auto& [index, outcome] : ended)
                toldAlready.push_back(run_->phases[index] == TPhase::Abandoned);
            lock.unlock();

            for (std::size_t i = 0; i < ended.size(); ++i) {
                auto& [index, outcome] = ended[i];
                threads_[index].join();
                --running_;
                if (!toldAlready[i])
                    Report(index, outcome);
            }
            if (stopNow)
                ReportInterrupted(abandoned);
        }
        // Threads still in an exchange after Ctrl+C hold their run and end with the process.
        for (std::thread& thread : threads_) {
            if (thread.joinable())
                thread.detach();
        }
        sink_.Ended();
    }

private:
    void StartWhatMay()
    {
        while (!Stopping() && running_ < settings_.portsAtOnce && next_ < run_->tasks.size()) {
            const std::size_t index = next_++;
            {
                const std::lock_guard lock(run_->mutex);
                run_->phases[index] = TPhase::Running;
            }
            std::shared_ptr<TPortLog> log;
            if (settings_.logs != nullptr)
                log = settings_.logs->Open(index, run_->tasks[index].port);
            sink_.Started(index);
            try {
                threads_[index] = settings_.startThread(
                    [run = run_, index, trace = settings_.trace, log] { WorkOn(run, index, trace, log); });
                ++running_;
            } catch (const std::system_error& failure) {
                {
                    const std::lock_guard lock(run_->mutex);
                    run_->phases[index] = TPhase::Finished;
                }
                Report(index, Named(SystemRefusalOutcome(failure), run_->tasks[index]));
            }
        }
    }

    bool Stopping()
    {
        const std::lock_guard lock(run_->mutex);
        return run_->stopping;
    }

    // Under the run's lock: no write begins from here on; the tasks not writing are given up.
    std::vector<std::size_t> StopLocked()
    {
        run_->stopping = true;
        std::vector<std::size_t> abandoned;
        for (std::size_t index = 0; index < next_; ++index) {
            if (run_->phases[index] == TPhase::Running) {
                run_->phases[index] = TPhase::Abandoned;
                abandoned.push_back(index);
            }
        }
        return abandoned;
    }

    void ReportInterrupted(const std::vector<std::size_t>& abandoned)
    {
        for (const std::size_t index : abandoned)
            Report(index, Named(InterruptedOutcome(), run_->tasks[index]));
        for (; next_ < run_->tasks.size(); ++next_)
            Report(next_, Named(InterruptedOutcome(), run_->tasks[next_]));
    }

    void Report(std::size_t index, const TPortOutcome& outcome)
    {
        ++reported_;
        sink_.Finished(index, outcome);
    }

    std::shared_ptr<TRun> run_;
    const TRunSettings& settings_;
    TRunSink& sink_;
    std::vector<std::thread> threads_;
    std::size_t next_ = 0;     // the first task not started
    std::size_t running_ = 0;  // threads started and not yet heard to end
    std::size_t reported_ = 0;
};

}  // namespace

std::vector<TPortTask> TasksOnPorts(const std::vector<std::string>& ports, const TPortJob& job)
{
    std::vector<TPortTask> tasks;
    tasks.reserve(ports.size());
    for (const std::string& port : ports)
        tasks.push_back({port, job, {}});
    return tasks;
}

void RunOnEveryPort(const std::vector<TPortTask>& tasks, const TRunSettings& settings, TRunSink& sink)
{
    TRunner(tasks, settings, sink).Run();
}
