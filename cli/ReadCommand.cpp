/*
 * Reads the module at one rate and turns the result into an outcome, which carries the rate even
 * when the read fails.
 */
#include "cli/ReadCommand.h"

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "protocol/RateTable.h"

TPortOutcome RunRead(TPortSession& session, int rateIndex)
{
    TModuleState state;
    const TReadResult result = ReadModule(session.Port(), state, rateIndex);

    TPortOutcome outcome;
    outcome.rate = RateTableRow(rateIndex)->serialRate;
    if (!result.Succeeded()) {
        outcome.message = kStatusReadFailed;
        return outcome;
    }
    outcome.kind = TOutcomeKind::Ok;
    outcome.message = kStatusReadOk;
    outcome.frequency = result.frequency;
    // The index counts from 0, the channel from 1: index 4 is channel 5.
    outcome.channel = *result.channelIndex + 1;
    return outcome;
}
