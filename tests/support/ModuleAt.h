#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "sim/SimulatedModule.h"

// A simulated module on `channel` (a number as the user sees it, 1 to 81) at `serialRate` bit/s,
// with the paired rate that goes with it in the rate table, answering only at its own rate and
// without wire-time pacing, on a pseudo-terminal of its own. Callers change what their case
// needs (a link, pacing) on the returned settings.
inline TSimulatedModule::Config ModuleAt(std::uint32_t serialRate, int channel)
{
    std::uint32_t pairedRate = 9600;
    for (int index = 0; index < kRateCount; ++index) {
        if (RateTableRow(index)->serialRate == serialRate)
            pairedRate = RateTableRow(index)->pairedRate;
    }
    return {.frequency = FrequencyFromChannelIndex(channel - 1),
            .pairedRate = pairedRate,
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
