#pragma once

#include <chrono>
#include <cstdint>

#include "cli/CommandLine.h"
#include "cli/PortRunner.h"

// mt307c's commands: the table the program runs by, and the jobs its rows run on each port.
// The jobs call the operations as the window's handlers do; EComPort goes on to the runner.
TCommandTable CommandTable();

// The window's read at the rate of `rateIndex`.
TPortOutcome RunRead(TPortSession& session, int rateIndex);

struct TWriteRequest {
    int rateIndex;     // the module's present rate: the frames travel at it
    int newRateIndex;  // the rate written, and the port's afterwards
    int channelIndex;
    bool verify;       // read back at the new rate and compare the channel
};

// The window's write, as if a read at `rateIndex` had come first, then with `verify` the
// window's read.
TPortOutcome RunWrite(TPortSession& session, const TWriteRequest& request);

// Finds the module's present rate: the read frame at each rate of the table, fastest first,
// each try waiting only as long as its answer needs (ScanTryWait). A rate is taken only when
// the whole 16-byte answer arrives and its frequency is in the band, so that a rate at which
// the line carries garbage is not mistaken for the module's.
TPortOutcome RunScan(TPortSession& session);

// What the module needs beyond the wire time before its answer is complete: its own turn-
// around, a USB adapter's latency timer (16 ms on FTDI chips by default) and the scheduler.
// The simulator's answer is complete within a few milliseconds of its wire time (the README's
// benchmarks); 50 ms leaves room for real adapters and a loaded machine.
inline constexpr std::chrono::milliseconds kScanAnswerMargin{50};

// How long one try of the scan waits at `bitsPerSecond` after its frame was handed to the
// port: the frame and the 16-byte answer on the wire (10 bit times a byte), plus the margin.
std::chrono::milliseconds ScanTryWait(std::uint32_t bitsPerSecond);
