#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// What the test process holds right now, to see that nothing leaks or keeps running.
std::size_t OpenDescriptorCount();  // entries of /proc/self/fd
// Entries of /proc/self/task. Sanitizer runtimes start helper threads with the first thread
// the program makes; one thread is started and joined before the first count, so that
// counts taken before and after a test's own threads compare.
std::size_t ThreadCount();
std::chrono::nanoseconds ProcessCpuTime();  // user + system time of all threads

// Checks `condition` every few milliseconds until it holds; false after `timeout`.
bool WaitUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds timeout = std::chrono::seconds(5));
