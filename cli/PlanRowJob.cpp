#include "cli/PlanRowJob.h"

#include "cli/Commands.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"

namespace {

TModuleFields FieldsOf(const TPortOutcome& outcome)
{
    return {outcome.frequency, outcome.channel, outcome.rate};
}

// The row's outcome from what was learnt so far; the runner adds the row's line and request.
TPortOutcome RowOutcome(TPortOutcome outcome, const TModuleFields& before, bool changed)
{
    outcome.before = before;
    outcome.after = FieldsOf(outcome);
    outcome.changed = changed;
    return outcome;
}

}  // namespace

TModuleFields RequestedBy(const TPlanRow& row)
{
    return {FrequencyFromChannelIndex(row.channelIndex), row.channelIndex + 1,
            RateTableRow(row.newRateIndex)->serialRate};
}

bool AlreadyHolds(const TModuleFields& module, const TPlanRow& row)
{
    const TModuleFields asked = RequestedBy(row);
    return module.frequency == asked.frequency && module.rate == asked.rate;
}

TPortOutcome RunPlanRow(TPortSession& session, const TPlanRow& row, int retries)
{
    bool writing = false;  // a write under way: some of its frames may have gone out
    bool wrote = false;    // a write was made
    TModuleFields before;
    try {
        TScanOutcome found = ScanModule(session, {row.rateIndex, retries});
        before = FieldsOf(found.outcome);
        if (!found.rateIndex)
            return RowOutcome(found.outcome, before, false);
        if (AlreadyHolds(before, row)) {
            found.outcome.kind = TOutcomeKind::Unchanged;
            found.outcome.message += " Nothing to change.";
            return RowOutcome(found.outcome, before, false);
        }

        for (int attempt = 0;; ++attempt) {
            const TWriteRequest request{*found.rateIndex, row.newRateIndex, row.channelIndex, true, retries};
            writing = true;
            const TPortOutcome written = RunWrite(session, request);
            writing = false;
            wrote = true;
            if (written.kind == TOutcomeKind::Ok || attempt >= retries || session.Stopping())
                return RowOutcome(written, before, true);

            // Written again only where a read shows the module does not hold it already.
            found = ScanModule(session, {row.newRateIndex, retries});
            if (found.rateIndex && AlreadyHolds(FieldsOf(found.outcome), row)) {
                found.outcome.message = written.message + " " + found.outcome.message;
                return RowOutcome(found.outcome, before, true);
            }
            if (!found.rateIndex) {
                TPortOutcome unknown = RowOutcome(written, before, true);
                unknown.message += " " + found.outcome.message;
                return unknown;
            }
        }
    } catch (const EComPort& failure) {
        // Before the first write nothing was changed; during one it is not known.
        TPortOutcome failed = PortFailureOutcome(failure);
        failed.before = before;
        if (wrote)
            failed.changed = true;
        else if (!writing)
            failed.changed = false;
        return failed;
    }
}
