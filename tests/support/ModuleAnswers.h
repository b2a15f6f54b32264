#pragma once

#include <cstdint>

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
