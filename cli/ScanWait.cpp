/*
 * Turns a line rate into a wait in whole milliseconds; rounding the wire time up keeps a slow
 * rate's last fraction of a millisecond.
 */
#include "cli/ScanWait.h"

#include "protocol/Frames.h"

std::chrono::milliseconds ScanTryWait(std::uint32_t bitsPerSecond)
{
    const std::uint64_t bits = 10ull * (kReadFrameLength + kConfigReplyLength);
    const std::uint64_t wireMs = (bits * 1000 + bitsPerSecond - 1) / bitsPerSecond;  // rounded up
    return std::chrono::milliseconds(wireMs) + kScanAnswerMargin;
}
