#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/PortOutcome.h"
#include "cli/PortSession.h"
#include "cli/TraceLog.h"

using TPortJob = std::function<TPortOutcome(TPortSession&)>;
using TFinishedCall = std::function<void(std::size_t index, const TPortOutcome& outcome)>;

// Runs `job` on every port at once, each on a thread and a session of its own, so that a port
// that fails or waits out its time-outs holds up no other. A port's device is let go of as
// soon as its job ends, before `finished` hears of it. `finished` runs on the calling thread,
// once per port, in the order the ports end; the call returns when all have.
void RunOnEveryPort(const std::vector<std::string>& ports, TTraceLog* trace, const TPortJob& job,
                    const TFinishedCall& finished);
