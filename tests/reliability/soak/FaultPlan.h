#pragma once

#include <cstdint>
#include <random>

// What the simulated module does wrong during one operation of the soak, drawn from a seeded
// generator so that a run can be repeated. The slow faults (a silent or short answer costs a
// full read time-out per exchange) are rare enough that 10,000 operations take minutes.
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
    kCount
};

const char* FaultName(TSoakFault fault);

class TFaultPlan {
public:
    explicit TFaultPlan(std::uint32_t seed) : random_(seed) {}

    TSoakFault Next();
    // A number in [low, high], from the same generator.
    int Between(int low, int high);
    // True with the given chance, from the same generator.
    bool Chance(double probability);

private:
    std::mt19937 random_;
};
