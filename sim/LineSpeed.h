#pragma once

#include <cstdint>

// Line speed of a terminal in bit/s, any rate (not only those with a B constant). On the
// master of a pseudo-terminal these act on the slave's settings, which is the tool's side.
// 0 when the speed cannot be read (closed descriptor, not a terminal, B0).
std::uint32_t ReadLineSpeed(int fd);
// Sets input and output speed at once (TCSANOW); returns false with errno on failure.
bool WriteLineSpeed(int fd, std::uint32_t bitsPerSecond);
