#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "sim/SimulatedModule.h"

// The simulated module the operation tests and the soak speak to, and the answers they script.

using Bytes = TSimulatedModule::Bytes;

// A configuration reply carrying `hz` in its first four bytes, the rest zero.
inline Bytes FrequencyReply(std::uint32_t hz)
{
    Bytes reply(16, 0);
    for (int i = 0; i < 4; ++i)
        reply[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(hz >> (24 - 8 * i));
    return reply;
}

inline const Bytes kOk = {'O', 'K', '\r', '\n'};
inline const Bytes kNo = {'N', 'O', '\r', '\n'};

// A module on 433 MHz (channel index 38) at 1200 bit/s that answers only at its own rate, with
// no wire-time pacing, reached through `linkPath`.
inline TSimulatedModule::Config ModuleAt1200(std::string linkPath)
{
    return {.frequency = 433000000,
            .pairedRate = 9600,
            .serialRate = 1200,
            .emulateWireTime = false,
            .requireMatchingSpeed = true,
            .linkPath = std::move(linkPath)};
}
