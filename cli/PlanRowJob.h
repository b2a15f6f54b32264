#pragma once

#include "cli/Outcome.h"
#include "cli/Plan.h"
#include "cli/PortRunner.h"

// What a plan's row asks the module to hold: the channel's nominal frequency, the channel, the
// new rate.
TModuleFields RequestedBy(const TPlanRow& row);

// Whether a module read as `module` already holds what `row` asks: exactly the channel's nominal
// frequency, answering at the new rate. The paired rate cannot be read back, so it is not judged.
bool AlreadyHolds(const TModuleFields& module, const TPlanRow& row);

// One row of a plan on its port: the module found as the scan finds it (the row's rate tried
// first) and read; nothing more when it already holds what the row asks (unchanged); otherwise
// the write and its verification, as `write --verify`. A failed write is made again, up to
// `retries` more times, only after a read shows the module does not hold what was asked.
TPortOutcome RunPlanRow(TPortSession& session, const TPlanRow& row, int retries);
