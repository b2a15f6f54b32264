/*
 * Checks how a deadline turns elapsed time into whole milliseconds left and into expiry. The table
 * passes the current instant in, so its rows need no sleeping; the last test covers the defaults
 * that read the real clock.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "serial/posix/Deadline.h"

namespace {

using namespace std::chrono_literals;
using Clock = TDeadline::Clock;

struct RemainingCase {
    std::chrono::milliseconds timeout;
    Clock::duration elapsed;
    // Stays within 0 to 0x7fffffff, the largest int, and is 0 in just the rows that count as
    // expired.
    int remaining;
    bool expired;
};

class DeadlineRemaining : public testing::TestWithParam<RemainingCase> {};

TEST_P(DeadlineRemaining, IsTheTimeLeftRoundedUp)
{
    const RemainingCase& c = GetParam();
    const Clock::time_point start{};
    const TDeadline deadline(c.timeout, start);
    // With 1000 ms allowed and 999.1 ms gone, 0.9 ms is left, which must read as 1.
    EXPECT_EQ(deadline.RemainingMilliseconds(start + c.elapsed), c.remaining);
    EXPECT_EQ(deadline.Expired(start + c.elapsed), c.expired);
}

INSTANTIATE_TEST_SUITE_P(Passes, DeadlineRemaining,
    testing::Values(
        RemainingCase{1000ms, 0ms, 1000, false},
        RemainingCase{1000ms, 400ms, 600, false},
        // A fraction of a millisecond left still waits, instead of polling with 0 and spinning.
        RemainingCase{1000ms, 999ms + 100us, 1, false},
        RemainingCase{1000ms, 1000ms, 0, true},
        RemainingCase{1000ms, 5000ms, 0, true},
        RemainingCase{0ms, 0ms, 0, true},
        // Longer than poll() can take: the largest it can.
        RemainingCase{std::chrono::milliseconds(1LL << 40), 0ms, 0x7fffffff, false}));

TEST(Deadline, StartsNowByDefault)
{
    const TDeadline deadline(1h);
    // An hour is 3,600,000 ms; the bound leaves 100 s of slack for a slow machine between the two
    // calls.
    EXPECT_GT(deadline.RemainingMilliseconds(), 3500 * 1000);
    EXPECT_FALSE(deadline.Expired());
    EXPECT_TRUE(deadline.Expired(Clock::now() + 2h));
}

}  // namespace
