#include "sim/DeadlineTimer.h"

#include <sys/timerfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

TDeadlineTimer::TDeadlineTimer() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK))
{
    if (!fd_.IsOpen())
        throw std::system_error(errno, std::generic_category(), "timerfd_create");
}

void TDeadlineTimer::Arm(Clock::time_point deadline)
{
    using namespace std::chrono;
    const auto sinceBoot = duration_cast<nanoseconds>(deadline.time_since_epoch());
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(sinceBoot.count() / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(sinceBoot.count() % 1'000'000'000);
    // A zero it_value would disarm the timer instead of firing it.
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1;
    timerfd_settime(fd_.Get(), TFD_TIMER_ABSTIME, &spec, nullptr);
}

void TDeadlineTimer::Disarm()
{
    const itimerspec off{};
    timerfd_settime(fd_.Get(), TFD_TIMER_ABSTIME, &off, nullptr);
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto read = ::read(fd_.Get(), &expirations, sizeof expirations);
}
