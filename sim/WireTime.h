#pragma once

#include <chrono>
#include <cstdint>

// Time `bytes` bytes take on an 8N1 line: 10 bit times each (start, 8 data, stop).
// No time at a speed of 0.
constexpr std::chrono::nanoseconds WireTime(std::int64_t bytes, std::uint32_t bitsPerSecond)
{
    if (bitsPerSecond == 0)
        return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{bytes * 10 * 1'000'000'000 / bitsPerSecond};
}
