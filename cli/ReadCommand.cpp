#include "cli/ReadCommand.h"

#include "cli/CommandView.h"
#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"

TPortOutcome RunRead(TPortSession& session, int rateIndex)
{
    TCommandView view(rateIndex, 0);
    TModuleState state;
    ReadOperation(session.Port(), view, state);

    TPortOutcome outcome;
    outcome.message = view.StatusText();
    outcome.rate = RateTableRow(rateIndex)->serialRate;
    if (view.StatusText() == kStatusReadOk) {
        outcome.kind = TOutcomeKind::Ok;
        outcome.frequency = DecodeFrequency(state.IOBuffer);
        outcome.channel = view.ChannelIndex() + 1;
    }
    return outcome;
}
