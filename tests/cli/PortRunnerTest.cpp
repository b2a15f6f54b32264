// The runner in the program's own process, with jobs that only pretend to use their ports: how
// many run at once, a thread the system refuses, and what Ctrl+C stops and what it waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cli/PortRunner.h"

namespace {

using namespace std::chrono_literals;

std::vector<std::string> PortNames(std::size_t count)
{
    std::vector<std::string> ports;
    for (std::size_t i = 0; i < count; ++i)
        ports.push_back("fake" + std::to_string(i));
    return ports;
}

TPortOutcome OkOutcome()
{
    TPortOutcome outcome;
    outcome.kind = TOutcomeKind::Ok;
    return outcome;
}

// What a run tells, checked as it is told: on the run's own thread, a task started at most once
// and before its end, each task's end once, and the run's end once, after the last.
class TToldSink : public TRunSink {
public:
    explicit TToldSink(std::size_t tasks) : started(tasks, false) {}

    void Started(std::size_t index) override
    {
        EXPECT_EQ(std::this_thread::get_id(), runThread_);
        EXPECT_FALSE(ended) << "task " << index << " started after the run's end";
        EXPECT_FALSE(started.at(index)) << "task " << index << " started twice";
        EXPECT_EQ(told.count(index), 0u) << "task " << index << " started after its end";
        started.at(index) = true;
    }
    void Finished(std::size_t index, const TPortOutcome& outcome) override
    {
        EXPECT_EQ(std::this_thread::get_id(), runThread_);
        EXPECT_FALSE(ended) << "task " << index << " told after the run's end";
        EXPECT_TRUE(told.emplace(index, outcome).second) << "task " << index << " told twice";
        order.push_back(index);
    }
    void Ended() override
    {
        EXPECT_EQ(std::this_thread::get_id(), runThread_);
        EXPECT_FALSE(ended) << "the run's end told twice";
        EXPECT_EQ(told.size(), started.size()) << "the run's end told before every task's";
        ended = true;
    }

    std::vector<bool> started;
    std::map<std::size_t, TPortOutcome> told;
    std::vector<std::size_t> order;
    bool ended = false;

private:
    std::thread::id runThread_ = std::this_thread::get_id();
};

std::map<std::size_t, TPortOutcome> RunAll(const std::vector<TPortTask>& tasks, const TRunSettings& settings)
{
    TToldSink sink(tasks.size());
    RunOnEveryPort(tasks, settings, sink);
    EXPECT_EQ(sink.told.size(), tasks.size());
    EXPECT_TRUE(sink.ended);
    return sink.told;
}

TEST(PortRunner, RunsNoMoreThanItsBoundAtOnceAndEveryTaskOnce)
{
    struct TCount {
        std::atomic<int> now{0};
        std::atomic<int> most{0};
    };
    for (const std::size_t bound : {std::size_t{1}, std::size_t{7}, kPortsAtOnce}) {
        const auto count = std::make_shared<TCount>();
        const auto tasks = TasksOnPorts(PortNames(300), [count](TPortSession&) {
            const int now = ++count->now;
            int most = count->most.load();
            while (now > most && !count->most.compare_exchange_weak(most, now)) {
            }
            std::this_thread::sleep_for(1ms);
            --count->now;
            return OkOutcome();
        });
        TRunSettings settings;
        settings.portsAtOnce = bound;
        for (const auto& [index, outcome] : RunAll(tasks, settings))
            EXPECT_EQ(outcome.kind, TOutcomeKind::Ok) << index;
        EXPECT_LE(count->most.load(), static_cast<int>(bound));
        EXPECT_GE(count->most.load(), 1);
    }
}

// A system out of threads refuses one: that port is port-failed, saying so, and the others run.
TEST(PortRunner, AThreadThatCannotBeStartedIsThatPortsFailure)
{
    const auto tasks = TasksOnPorts(PortNames(5), [](TPortSession&) { return OkOutcome(); });
    TRunSettings settings;
    int started = 0;
    settings.startThread = [&started](std::function<void()> body) {
        if (started++ == 2)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
        return std::thread(std::move(body));
    };
    const auto told = RunAll(tasks, settings);
    for (const auto& [index, outcome] : told) {
        EXPECT_EQ(outcome.port, "fake" + std::to_string(index));
        EXPECT_EQ(outcome.kind, index == 2 ? TOutcomeKind::PortFailed : TOutcomeKind::Ok) << index;
    }
    EXPECT_NE(told.at(2).message.find("thread"), std::string::npos) << told.at(2).message;
}

// The runner's own outcomes carry a plan's row as the job's do: a thread the system refused, a
// task Ctrl+C gave up while it ran and one it stopped before its start. A task with no row (a
// read's, a write's) is given none.
TEST(PortRunner, EveryOutcomeCarriesItsTasksRow)
{
    auto tasks = TasksOnPorts(PortNames(4), [](TPortSession&) { return OkOutcome(); });
    for (const std::size_t index : {0u, 1u, 3u}) {
        tasks[index].planLine = static_cast<int>(index) + 2;
        tasks[index].requested = TModuleFields{418500000, 10, 9600};
    }
    TRunSettings settings;
    settings.portsAtOnce = 1;
    settings.interrupted = [] { return true; };  // Ctrl+C as soon as the run first waits
    bool refused = false;
    settings.startThread = [&refused](std::function<void()> body) {
        if (!std::exchange(refused, true))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
        return std::thread(std::move(body));
    };
    const auto told = RunAll(tasks, settings);
    EXPECT_EQ(told.at(0).kind, TOutcomeKind::PortFailed);
    EXPECT_EQ(told.at(2).kind, TOutcomeKind::Interrupted);
    EXPECT_EQ(told.at(3).kind, TOutcomeKind::Interrupted);
    for (const auto& [index, outcome] : told) {
        EXPECT_EQ(outcome.port, tasks[index].port);
        EXPECT_EQ(outcome.planLine, tasks[index].planLine) << index;
        ASSERT_EQ(outcome.requested.has_value(), tasks[index].requested.has_value()) << index;
        if (outcome.requested) {
            EXPECT_EQ(outcome.requested->channel, 10) << index;
            EXPECT_EQ(outcome.requested->frequency, 418500000u) << index;
            EXPECT_EQ(outcome.requested->rate, 9600u) << index;
        }
    }
}

// A gate a job waits at until the test opens it.
class TGate {
public:
    void Open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }
    bool WaitFor(std::chrono::milliseconds time)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, time, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Task 0 is in a write when Ctrl+C comes and is waited for; task 1 is in an exchange that
// cannot stop and is told as interrupted while it still runs; the tasks not started never
// start, and a write asked for after Ctrl+C is refused.
TEST(PortRunner, CtrlCWaitsForWritesUnderWayAndTellsEveryOtherTaskInterrupted)
{
    struct TScene {
        std::atomic<bool> interrupted{false};
        TGate writing, exchanging, writeMayEnd, exchangeMayEnd;
        std::atomic<int> started{0};
        std::atomic<bool> lateWriteRefused{false};
    };
    const auto scene = std::make_shared<TScene>();
    std::vector<TPortTask> tasks;
    tasks.push_back({"writer", [scene](TPortSession& session) {
                         ++scene->started;
                         const TPortSession::TWriteUnderWay underWay(session);
                         scene->writing.Open();
                         scene->writeMayEnd.Wait();
                         return OkOutcome();
                     }});
    tasks.push_back({"reader", [scene](TPortSession& session) {
                         ++scene->started;
                         scene->exchanging.Open();
                         scene->exchangeMayEnd.Wait();
                         try {
                             const TPortSession::TWriteUnderWay underWay(session);
                         } catch (const EInterrupted&) {
                             scene->lateWriteRefused = true;
                         }
                         return OkOutcome();
                     }});
    for (const std::string& port : PortNames(3))
        tasks.push_back({port, [scene](TPortSession&) { ++scene->started; return OkOutcome(); }});

    TRunSettings settings;
    settings.portsAtOnce = 2;
    settings.interrupted = [scene] { return scene->interrupted.load(); };
    std::jthread ctrlC([scene] {
        scene->writing.Wait();
        scene->exchanging.Wait();
        scene->interrupted = true;
        std::this_thread::sleep_for(100ms);  // the run has seen it and stopped
        scene->writeMayEnd.Open();
    });
    TToldSink sink(tasks.size());
    RunOnEveryPort(tasks, settings, sink);
    const std::vector<std::size_t>& order = sink.order;
    const std::map<std::size_t, TPortOutcome>& told = sink.told;

    ASSERT_EQ(told.size(), tasks.size());
    EXPECT_TRUE(sink.ended);
    for (std::size_t index = 0; index < tasks.size(); ++index)
        EXPECT_EQ(sink.started[index], index < 2) << "task " << index << ": only the two that ran are started";
    EXPECT_EQ(told.at(0).kind, TOutcomeKind::Ok) << "the write under way keeps its outcome";
    for (std::size_t index = 1; index < tasks.size(); ++index) {
        EXPECT_EQ(told.at(index).kind, TOutcomeKind::Interrupted) << index;
        EXPECT_EQ(told.at(index).port, tasks[index].port);
    }
    EXPECT_EQ(order.back(), 0u) << "the others are told before the write is waited for";
    EXPECT_EQ(scene->started.load(), 2) << "a task started after Ctrl+C";

    scene->exchangeMayEnd.Open();  // the exchange given up ends on its own thread
    for (int i = 0; i < 100 && !scene->lateWriteRefused; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(scene->lateWriteRefused.load());
}

}  // namespace
