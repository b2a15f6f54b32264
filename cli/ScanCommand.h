#pragma once

#include "cli/PortOutcome.h"
#include "cli/PortSession.h"

// Finds the module's present rate: the read frame at each rate of the table, fastest first,
// each try waiting only as long as its answer needs (ScanTryWait). A rate is taken only when
// the whole 16-byte answer arrives and its frequency is in the band, so that a rate at which
// the line carries garbage is not mistaken for the module's. EComPort goes on to the caller.
TPortOutcome RunScan(TPortSession& session);
