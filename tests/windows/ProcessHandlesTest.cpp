// The counters the soak under Wine compares before and after: each must move when the process
// opens a handle or starts a thread, or a leak would go unseen; and the handles the runtime
// makes once, which the soak must not take for a leak.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/windows/ProcessHandles.h"

namespace {

using namespace std::chrono_literals;

TEST(ProcessHandlesTest, HandleCountFollowsHandlesOpenedAndClosed)
{
    const std::size_t before = OpenHandleCount();
    ASSERT_GT(before, 0u) << "the system handle table could not be read";
    const HANDLE first = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE second = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(OpenHandleCount(), before + 2);
    ::CloseHandle(first);
    ::CloseHandle(second);
    EXPECT_EQ(OpenHandleCount(), before);
}

TEST(ProcessHandlesTest, ThreadCountFollowsAThreadThatRunsAndEnds)
{
    const std::size_t before = ThreadCount();
    ASSERT_GT(before, 0u) << "no thread snapshot";
    std::promise<void> release;
    std::thread worker([done = release.get_future()]() mutable { done.wait(); });
    EXPECT_EQ(ThreadCount(), before + 1);
    release.set_value();
    worker.join();
    // A thread leaves the system's table shortly after it has ended.
    std::size_t after = ThreadCount();
    for (int wait = 0; wait < 100 && after != before; ++wait) {
        std::this_thread::sleep_for(10ms);
        after = ThreadCount();
    }
    EXPECT_EQ(after, before);
}

// The handles the runtime makes once and keeps, which the soak's probe has it make at its start
// (MakeTheRuntimesLastingHandles) so that they are not counted as a leak. Each in a new
// process, so that it is the first time there.
// The exception bookkeeping, set up at the first throw: two handles, whichever thread throws next.
TEST(ProcessHandlesTest, TheFirstThrowOfTheProcessHoldsTwoHandlesForItsLife)
{
    EXPECT_EXIT(
        {
            const std::size_t before = OpenHandleCount();
            const auto throwOnce = [] {
                try {
                    throw std::runtime_error("thrown");
                } catch (const std::exception&) {
                }
            };
            throwOnce();
            const std::size_t afterFirst = OpenHandleCount();
            throwOnce();
            std::thread(throwOnce).join();
            const std::size_t afterMore = OpenHandleCount();
            std::fprintf(stderr, "handles: %zu, %zu after the first throw, %zu after more\n", before, afterFirst,
                         afterMore);
            std::exit(before > 0 && afterFirst == before + 2 && afterMore == afterFirst ? 0 : 1);
        },
        testing::ExitedWithCode(0), "handles");
}

// The thread table's lock, which gets its event when threads first end together: one handle.
TEST(ProcessHandlesTest, ThreadsFirstEndingTogetherLeaveOneHandleForTheProcessLife)
{
    EXPECT_EXIT(
        {
            const std::size_t before = OpenHandleCount();
            const auto deadline = std::chrono::steady_clock::now() + 2s;
            while (OpenHandleCount() == before && std::chrono::steady_clock::now() < deadline)
                EndThreadsTogether();
            const std::size_t afterFirst = OpenHandleCount();
            for (int round = 0; round < 5; ++round)
                EndThreadsTogether();
            const std::size_t afterMore = OpenHandleCount();
            std::fprintf(stderr, "handles: %zu, %zu after threads first ended together, %zu after more\n", before,
                         afterFirst, afterMore);
            std::exit(before > 0 && afterFirst == before + 1 && afterMore == afterFirst ? 0 : 1);
        },
        testing::ExitedWithCode(0), "handles");
}

// The runtime's std::mutex makes an event the first time a thread has to wait for it and keeps
// it while the mutex lives. So a long-lived mutex shows one handle more from whenever it is
// first contended: the soak counts with its stand-in for the window made anew, not as a leak.
TEST(ProcessHandlesTest, AMutexHoldsOneHandleFromItsFirstContentionUntilItIsDestroyed)
{
    const std::size_t before = OpenHandleCount();
    auto mutex = std::make_unique<std::mutex>();
    mutex->lock();
    mutex->unlock();
    EXPECT_EQ(OpenHandleCount(), before) << "a lock no one waited for";

    // Contended until the event shows, since nothing tells when the other thread waits.
    const auto contend = [&mutex] {
        mutex->lock();
        std::thread waiter([&mutex] { const std::lock_guard lock(*mutex); });
        std::this_thread::sleep_for(20ms);
        mutex->unlock();
        waiter.join();
    };
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (OpenHandleCount() == before && std::chrono::steady_clock::now() < deadline)
        contend();
    EXPECT_EQ(OpenHandleCount(), before + 1);
    for (int round = 0; round < 5; ++round)
        contend();
    EXPECT_EQ(OpenHandleCount(), before + 1) << "one event for the mutex's life, not one per wait";
    mutex.reset();
    EXPECT_EQ(OpenHandleCount(), before);
}

}  // namespace
