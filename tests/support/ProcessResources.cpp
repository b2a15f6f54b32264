#include "tests/support/ProcessResources.h"

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

std::size_t EntryCount(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

}  // namespace

std::size_t OpenDescriptorCount()
{
    // The iterator's own descriptor is counted too, the same way every time.
    return EntryCount("/proc/self/fd");
}

std::size_t ThreadCount()
{
    static std::once_flag runtimeStarted;
    std::call_once(runtimeStarted, [] { std::thread([] {}).join(); });
    // A thread joined just before may still be listed: the least of a few reads over 20 ms.
    std::size_t least = EntryCount("/proc/self/task");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        least = std::min(least, EntryCount("/proc/self/task"));
    }
    return least;
}

std::size_t SettledThreadCount(std::size_t expected)
{
    std::size_t count = ThreadCount();
    WaitUntil([&] { return (count = ThreadCount()) <= expected; }, std::chrono::seconds(1));
    return count;
}

std::chrono::nanoseconds ProcessCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
