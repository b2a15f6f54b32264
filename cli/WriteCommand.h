#pragma once

#include "cli/PortOutcome.h"
#include "cli/PortSession.h"

struct TWriteRequest {
    int rateIndex;     // the module's present rate: the frames travel at it
    int newRateIndex;  // the rate written, and the port's afterwards
    int channelIndex;
    bool verify;       // read back at the new rate and compare the channel
};

// The window's write, as if a read at `rateIndex` had come first, then with `verify` the
// window's read. EComPort goes on to the caller.
TPortOutcome RunWrite(TPortSession& session, const TWriteRequest& request);
