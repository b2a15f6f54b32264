#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

// What the simulated module (or the line) does wrong during one operation of a soak, the Linux
// one and the Windows one under Wine alike, drawn from a seeded generator so that a run can be
// repeated.
enum class TSoakFault {
    None,
    Silent,             // answers nothing
    ShortReply,         // answers only the first bytes
    LateReply,          // answers within the read time-out
    TooLateReply,       // answers after the read time-out: the answer lands in the idle time after
    WrongReply,         // a frequency outside the band, or "NO\r\n" to a write
    ExtraBytes,         // appends bytes after its answer
    GarbageWhileIdle,   // babbles in the idle time after the operation
    HangUpOnFrame,      // the line hangs up when the module hears the operation's first frame
    HangUpWhileIdle,    // the line hangs up before the operation starts
    PortPicked,         // the port is picked again before the operation: closed and reopened
    kCount
};

const char* FaultName(TSoakFault fault);

// Each fault's chance in a soak's `outOf` operations, in the order of TSoakFault; None's entry
// is unused (None is the rest).
using TFaultWeights = std::array<int, static_cast<std::size_t>(TSoakFault::kCount)>;

class TFaultPlan {
public:
    TFaultPlan(std::uint32_t seed, const TFaultWeights& weights, int outOf)
        : random_(seed), weights_(weights), outOf_(outOf)
    {
    }

    TSoakFault Next();
    // A number in [low, high], from the same generator.
    int Between(int low, int high);
    // True with the given chance, from the same generator.
    bool Chance(double probability);

private:
    std::mt19937 random_;
    TFaultWeights weights_;
    int outOf_;
};
