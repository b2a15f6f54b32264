#pragma once

#include <chrono>
#include <cstdint>

// What the module needs beyond the wire time before its answer is complete: its own turn-
// around, a USB adapter's latency timer (16 ms on FTDI chips by default) and the scheduler.
// The simulator's answer is complete well under a millisecond after its wire time, 3.5 ms at
// worst (the README's benchmarks); 50 ms leaves room for real adapters and a loaded machine.
inline constexpr std::chrono::milliseconds kScanAnswerMargin{50};

// How long one try of the scan waits at `bitsPerSecond` after its frame was handed to the
// port: the frame and the 16-byte answer on the wire (10 bit times a byte), plus the margin.
std::chrono::milliseconds ScanTryWait(std::uint32_t bitsPerSecond);
