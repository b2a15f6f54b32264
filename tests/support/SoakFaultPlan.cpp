#include "tests/support/SoakFaultPlan.h"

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
    case TSoakFault::PortPicked: return "port picked again (reopen)";
    case TSoakFault::kCount: break;
    }
    return "?";
}

TSoakFault TFaultPlan::Next()
{
    int roll = Between(0, outOf_ - 1);
    for (std::size_t i = 1; i < weights_.size(); ++i) {
        if (roll < weights_[i])
            return static_cast<TSoakFault>(i);
        roll -= weights_[i];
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
