#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How a command ended on one port, by the exit code it stands for.
enum class TOutcomeKind {
    Ok,            // 0
    ModuleFailed,  // 1: no answer, or a wrong one
    PortFailed,    // 3: the serial layer failed (open, transfer, speed)
    Mismatch,      // 4: a verification read back another channel
};

// What is printed for one port.
struct TPortOutcome {
    std::string port;    // as given
    std::string device;  // the device path it maps to
    TOutcomeKind kind = TOutcomeKind::ModuleFailed;
    std::optional<std::uint32_t> frequency;  // Hz
    std::optional<int> channel;              // 1 to 81
    std::optional<std::uint32_t> rate;       // bit/s the module answers at afterwards
    std::string message;  // the window's status text or the serial layer's message
    std::string hint;     // for a port failure: what to do about it (may be empty)
};

int ExitCodeOf(TOutcomeKind kind);
const char* OutcomeName(TOutcomeKind kind);  // as in the JSON output
