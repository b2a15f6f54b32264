#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "sim/SimulatedModule.h"

// A simulated module on `channel` (a number as the user sees it, 1 to kChannelCount) at `serialRate` bit/s,
// with the paired rate that goes with it in the rate table, answering only at its own rate and
// without wire-time pacing, on a pseudo-terminal of its own. Callers change what their case
// needs (a link, pacing) on the returned settings.
inline TSimulatedModule::Config ModuleAt(std::uint32_t serialRate, int channel)
{
    // A rate the module does not take still gets a module, one that pairs it with 9600.
    const std::optional<int> row = RateIndexOf(serialRate);
    return {.frequency = FrequencyFromChannelIndex(channel - 1),
            .pairedRate = row ? RateTableRow(*row)->pairedRate : 9600,
            .serialRate = serialRate,
            .emulateWireTime = false,
            .requireMatchingSpeed = true,
            .linkPath = {}};
}

// The same settings, reached through a symbolic link at `linkPath` (as a by-id name is).
inline TSimulatedModule::Config LinkedAt(TSimulatedModule::Config config, std::string linkPath)
{
    config.linkPath = std::move(linkPath);
    return config;
}
