/*
 * Turns a serial exception into an outcome, leaving port and device for the caller to fill.
 */
#include "cli/PortFailure.h"

#include "operations/FailureHint.h"

TPortOutcome PortFailureOutcome(const EComPort& failure)
{
    TPortOutcome outcome;
    outcome.kind = TOutcomeKind::PortFailed;
    outcome.message = WithFullStop(failure.what());
    outcome.hint = FailureHint(failure);
    return outcome;
}
