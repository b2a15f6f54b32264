#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/SimulatedModule.h"

// What the module holds.
struct TRadioSettings {
    std::uint32_t frequency = 0;
    std::uint32_t pairedRate = 0;
    std::uint32_t serialRate = 0;
};

// How the module misbehaves.
struct TFaultSettings {
    TSimulatedModule::Fault fault = TSimulatedModule::Fault::None;
    int shortLength = 0;
    std::chrono::milliseconds lateDelay{0};
    std::vector<std::uint8_t> extraBytes;
};

// The module's answer to one frame it understood.
struct TReaction {
    std::optional<std::vector<std::uint8_t>> answer;  // nullopt: stays silent
    std::chrono::milliseconds delay{0};                // before the first byte goes out
    bool applyWrite = false;                           // take the frame's value once answered
};

// The 16-byte configuration reply: frequency, paired rate and serial rate, each most
// significant byte first, then zeros.
std::vector<std::uint8_t> ConfigurationReply(const TRadioSettings& state);
// The normal answer to `frame` (a complete frame), shaped by the fault in force.
TReaction React(const std::vector<std::uint8_t>& frame, const TRadioSettings& state, const TFaultSettings& faults);
// Stores the value of a write frame in the state; a read frame changes nothing.
void ApplyWrite(const std::vector<std::uint8_t>& frame, TRadioSettings& state);
