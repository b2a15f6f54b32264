// The counters the soak under Wine compares before and after: each must move when the process
// opens a handle or starts a thread, or a leak would go unseen.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <future>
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

}  // namespace
