#include "cli/PortFailure.h"

#include "operations/FailureHint.h"

std::string WithFullStop(const std::string& message)
{
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return message;
    return message + '.';
}

TPortOutcome PortFailureOutcome(const EComPort& failure)
{
    TPortOutcome outcome;
    outcome.kind = TOutcomeKind::PortFailed;
    outcome.message = WithFullStop(failure.what());
    outcome.hint = FailureHint(failure);
    return outcome;
}
