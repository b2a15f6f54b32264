/*
 * Maps an outcome's kind to its exit code and to its name in the output.
 */
#include "cli/PortOutcome.h"

int ExitCodeOf(TOutcomeKind kind)
{
    switch (kind) {
    case TOutcomeKind::Ok: return 0;
    case TOutcomeKind::ModuleFailed: return 1;
    case TOutcomeKind::PortFailed: return 3;
    case TOutcomeKind::Mismatch: return 4;
    }
    // A value without a case above counts as a module failure, as in OutcomeName.
    return 1;
}

const char* OutcomeName(TOutcomeKind kind)
{
    switch (kind) {
    case TOutcomeKind::Ok: return "ok";
    case TOutcomeKind::ModuleFailed: return "module-failed";
    case TOutcomeKind::PortFailed: return "port-failed";
    case TOutcomeKind::Mismatch: return "mismatch";
    }
    return "module-failed";
}
