#include "sim/WakeSignal.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

TWakeSignal::TWakeSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!fd_.IsOpen())
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

void TWakeSignal::Raise()
{
    // Fails only when the counter would overflow, and then it is raised already.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd_.Get(), &one, sizeof one);
}

void TWakeSignal::Clear()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd_.Get(), &count, sizeof count);
}
