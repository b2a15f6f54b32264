#pragma once

#include <chrono>

// One point in time, fixed when a blocking call starts; every wait of the call asks it for the
// time left, so that retries (EINTR, partial transfers) never extend the call.
class TDeadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit TDeadline(std::chrono::milliseconds timeout, Clock::time_point start = Clock::now())
        : end_(start + timeout)
    {
    }

    // Milliseconds left for poll(), rounded up so that a wait never ends just short of the
    // deadline and then spins with a zero time-out; 0 once it has passed.
    int RemainingMilliseconds(Clock::time_point now = Clock::now()) const
    {
        const auto left = end_ - now;
        if (left <= Clock::duration::zero())
            return 0;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        constexpr long long kPollMaximum = 0x7fffffff;
        return static_cast<int>(ms < kPollMaximum ? ms : kPollMaximum);
    }

    bool Expired(Clock::time_point now = Clock::now()) const { return now >= end_; }

private:
    Clock::time_point end_;
};
