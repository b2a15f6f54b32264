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

std::map<std::size_t, TPortOutcome> RunAll(const std::vector<TPortTask>& tasks, const TRunSettings& settings)
{
    std::map<std::size_t, TPortOutcome> told;
    RunOnEveryPort(tasks, settings, [&](std::size_t index, const TPortOutcome& outcome) {
        EXPECT_TRUE(told.emplace(index, outcome).second) << "task " << index << " told twice";
    });
    EXPECT_EQ(told.size(), tasks.size());
    return told;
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
    std::vector<std::size_t> order;
    std::map<std::size_t, TPortOutcome> told;
    RunOnEveryPort(tasks, settings, [&](std::size_t index, const TPortOutcome& outcome) {
        order.push_back(index);
        told.emplace(index, outcome);
    });

    ASSERT_EQ(told.size(), tasks.size());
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
