#include "tests/reliability/soak/FaultPlan.h"

#include <array>

namespace {

// Chances per 10,000 operations.
constexpr std::array<int, static_cast<std::size_t>(TSoakFault::kCount)> kWeights = {
    0,    // None: the rest
    30,   // Silent: 1 s per read, 3 s per write
    30,   // ShortReply: the same
    100,  // LateReply: up to 200 ms per exchange
    10,   // TooLateReply: a time-out per exchange
    300,  // WrongReply
    500,  // ExtraBytes
    100,  // GarbageWhileIdle
    100,  // HangUpOnFrame
    100,  // HangUpWhileIdle
};

}  // namespace

const char* FaultName(TSoakFault fault)
{
    switch (fault) {
    case TSoakFault::None: return "none";
    case TSoakFault::Silent: return "silence";
    case TSoakFault::ShortReply: return "short answer";
    case TSoakFault::LateReply: return "late answer";
    case TSoakFault::TooLateReply: return "answer after the time-out";
    case TSoakFault::WrongReply: return "wrong answer";
    case TSoakFault::ExtraBytes: return "extra bytes";
    case TSoakFault::GarbageWhileIdle: return "garbage while idle";
    case TSoakFault::HangUpOnFrame: return "hang-up during an operation";
    case TSoakFault::HangUpWhileIdle: return "hang-up while idle";
    case TSoakFault::kCount: break;
    }
    return "?";
}

TSoakFault TFaultPlan::Next()
{
    int roll = Between(0, 9999);
    for (std::size_t i = 1; i < kWeights.size(); ++i) {
        if (roll < kWeights[i])
            return static_cast<TSoakFault>(i);
        roll -= kWeights[i];
    }
    return TSoakFault::None;
}

int TFaultPlan::Between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random_);
}

bool TFaultPlan::Chance(double probability)
{
    return std::bernoulli_distribution(probability)(random_);
}
