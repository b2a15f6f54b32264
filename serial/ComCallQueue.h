#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

// The calls the event thread hands to the thread that serves the port, in the order posted.
// Every sync target keeps them here; only its rule of when to serve them is its own.
class TComCallQueue {
public:
    // Thread-safe; never blocks for longer than another Push or Take.
    void Push(std::function<void()> call);
    // The oldest call, taken off the queue; an empty function when none waits.
    std::function<void()> TakeNext();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};
