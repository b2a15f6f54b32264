#pragma once

#include <cstdint>

// Speeds for which termios has no B constant go through the kernel's arbitrary-rate interface
// (TCSETS2 with BOTHER). Kept apart because <asm/termbits.h> cannot share a file with <termios.h>.

// Sets both directions to `bitsPerSecond` and reads the speed back; raises EComPort error 7.
void SetArbitrarySpeed(int fd, std::uint32_t bitsPerSecond);

// Whether a speed the driver reports back is close enough to the one asked for to carry
// asynchronous frames (drivers of USB adapters round to what their clock divides to).
bool SpeedMatches(std::uint32_t asked, std::uint32_t reported);
