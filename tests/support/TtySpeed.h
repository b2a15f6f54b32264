#pragma once

#include <cstdint>

// The kernel's view of a tty's output speed in bit/s (TCGETS2), for speeds with and without
// a B constant. On a pseudo-terminal's master this is the slave's speed. Throws
// std::system_error.
std::uint32_t TtyOutputSpeed(int fd);
void SetTtySpeed(int fd, std::uint32_t bitsPerSecond);
