#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// What the test process holds right now, to see that nothing leaks or keeps running.
std::size_t OpenDescriptorCount();  // entries of /proc/self/fd
// Entries of /proc/self/task. Sanitizer runtimes start helper threads with the first thread
// the program makes; one thread is started and joined before the first count, so that
// counts taken before and after a test's own threads compare. A thread joined a moment
// before may still be listed, so this takes about 20 ms.
std::size_t ThreadCount();
// A joined thread can stay listed in /proc/self/task for a moment after the join has
// returned (the kernel wakes the joiner before it removes the task): waits up to a second
// for the count to come down to `expected`, and returns the count then.
std::size_t SettledThreadCount(std::size_t expected);
std::chrono::nanoseconds ProcessCpuTime();  // user + system time of all threads

// Checks `condition` every few milliseconds until it holds; false after `timeout`.
bool WaitUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds timeout = std::chrono::seconds(5));
