#pragma once

#include <chrono>

#include "sim/FileDescriptor.h"

// A timerfd on the monotonic clock armed at absolute deadlines: a series of deadlines taken
// from one starting point does not drift, and the timer can be polled beside other
// descriptors, so a wait for it can be cut short.
class TDeadlineTimer {
public:
    using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC on Linux

    TDeadlineTimer();  // throws std::system_error

    int Fd() const { return fd_.Get(); }
    // Readable once `deadline` has passed (at once when it has passed already).
    void Arm(Clock::time_point deadline);
    // Disarms and clears the expiry.
    void Disarm();

private:
    TFileDescriptor fd_;
};
