#pragma once

#include "cli/PortOutcome.h"
#include "cli/PortSession.h"

// The window's read at the rate of `rateIndex`. EComPort goes on to the caller.
TPortOutcome RunRead(TPortSession& session, int rateIndex);
