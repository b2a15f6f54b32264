#pragma once

#include <optional>

#include "cli/CommandLine.h"
#include "cli/PortRunner.h"

// mt307c's commands: the table the program runs by, and the jobs its rows run on each port.
// The jobs call the operations as the window's handlers do; EComPort goes on to the runner.
TCommandTable CommandTable();

// The window's read at the rate of `rateIndex`, made again up to `retries` more times when
// nothing, too little or a frequency outside the band came. The fields are only those of an
// answer the window takes, the rate the one it answered at.
TPortOutcome RunRead(TPortSession& session, int rateIndex, int retries = 0);

struct TWriteRequest {
    int rateIndex;     // the module's present rate: the frames travel at it
    int newRateIndex;  // the rate written, and the port's afterwards
    int channelIndex;
    bool verify;       // read back at the new rate and compare the channel
    int retries = 0;   // of the verification's read; the write itself is never repeated
};

// The window's write, as if a read at `rateIndex` had come first, then with `verify` the
// window's read once the line has gone quiet. The fields are what the acknowledgements
// confirmed (channel and frequency: the first two judged good; the rate: the third exactly
// "OK\r\n"), or with `verify` what the verification read; `requested` is what was asked.
TPortOutcome RunWrite(TPortSession& session, const TWriteRequest& request);

struct TScanRequest {
    std::optional<int> rateHint;  // a rate index tried first
    int retries = 0;              // more tries at each rate while they are worth it
};

// A scan's outcome line and, on a hit, the rate index the module answered at.
struct TScanOutcome {
    TPortOutcome outcome;
    std::optional<int> rateIndex;
};

// Finds the module's present rate and its channel (ScanRates, cli/ModuleReads.h).
TScanOutcome ScanModule(TPortSession& session, const TScanRequest& request);
TPortOutcome RunScan(TPortSession& session, const TScanRequest& request);
