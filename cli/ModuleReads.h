#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "operations/ReadOperation.h"

class TComPort;
class TPortSession;

// The read exchanges of mt307c beyond the window's one read: made again when the answer was
// faulty, the scan over the rate table, and the wait for a quiet line before a frame.

// Whether a read exchange is made again with retries left: nothing came, fewer than the 16
// bytes, or a frequency outside the band.
bool WorthRetrying(const TReadResult& answer);

// What was on the line before a frame: bytes that came after the last answer was taken.
// Waits until nothing has arrived for QuietLineTime(bitsPerSecond), throwing away what came
// (for at most a second, so that a line that never goes quiet holds up nothing for long);
// returns how many bytes. The port's time-outs are left as they were.
int DiscardUntilQuiet(TComPort& port, std::uint32_t bitsPerSecond);
// A few bytes' wire time at `bitsPerSecond` and room for the machine's scheduling.
std::chrono::milliseconds QuietLineTime(std::uint32_t bitsPerSecond);

// The window's read at `rateIndex`, made again up to `retries` more times while it is worth
// it (the line let go quiet before each new try). The last full answer wins, else the last
// answer the window would take, else the last one.
TReadResult ReadWithRetries(TPortSession& session, int rateIndex, int retries);

// What a scan found: the rate index and its answer on a hit, else why not, in words.
struct TScanFinding {
    std::optional<int> rateIndex;
    TReadResult answer;   // on a hit
    std::string failure;  // without one: "No answer at ...", "Incomplete answer at ...", ...
};

// The read frame at `rateHint` first (when given), then at every other rate of the table,
// fastest first; each rate tried up to `retries` more times while it is worth it. A rate is
// taken only when the whole 16-byte answer arrives in time and its frequency is in the band,
// so that a rate at which the line carries garbage is not mistaken for the module's.
TScanFinding ScanRates(TPortSession& session, std::optional<int> rateHint, int retries);

// What the module needs beyond the wire time before its answer has come: its own turn-
// around, a USB adapter's latency timer (16 ms on FTDI chips by default) and the scheduler.
// The simulator's answer is complete within a few milliseconds of its wire time
// (docs/benchmarks.md); 50 ms leaves room for real adapters and a loaded machine.
inline constexpr std::chrono::milliseconds kScanAnswerMargin{50};

// How long a scan's try waits at `bitsPerSecond` for the answer's first byte once its frame
// was handed to the port: the frame and one byte on the wire (10 bit times a byte), plus the
// margin. A try that hears nothing costs no more.
std::chrono::milliseconds ScanFirstByteWait(std::uint32_t bitsPerSecond);
// Once the first byte has come, how long the try waits for the other 15: their wire time plus
// the margin.
std::chrono::milliseconds ScanRestWait(std::uint32_t bitsPerSecond);
