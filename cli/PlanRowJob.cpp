#include "cli/PlanRowJob.h"

#include "cli/Commands.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"

namespace {

TModuleFields FieldsOf(const TPortOutcome& outcome)
{
    return {outcome.frequency, outcome.channel, outcome.rate};
}

// The module's present rate and state, `hint` tried first.
TPortOutcome FindModule(TPortSession& session, std::optional<int> /*hint*/)
{
    return RunScan(session);
}

// The row's outcome from what was learnt so far.
TPortOutcome RowOutcome(TPortOutcome outcome, const TPlanRow& row, const TModuleFields& before, bool changed)
{
    outcome.planLine = row.line;
    outcome.requested = RequestedBy(row);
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
        TPortOutcome found = FindModule(session, row.rateIndex);
        before = FieldsOf(found);
        if (found.kind != TOutcomeKind::Ok)
            return RowOutcome(found, row, before, false);
        if (AlreadyHolds(before, row)) {
            found.kind = TOutcomeKind::Unchanged;
            found.message += " Nothing to change.";
            return RowOutcome(found, row, before, false);
        }

        for (int attempt = 0;; ++attempt) {
            const TWriteRequest request{*RateIndexOf(*found.rate), row.newRateIndex, row.channelIndex, true};
            writing = true;
            const TPortOutcome written = RunWrite(session, request);
            writing = false;
            wrote = true;
            if (written.kind == TOutcomeKind::Ok || attempt >= retries)
                return RowOutcome(written, row, before, true);

            // Written again only where a read shows the module does not hold it already.
            session.ServeIdle();
            found = FindModule(session, row.newRateIndex);
            if (found.kind == TOutcomeKind::Ok && AlreadyHolds(FieldsOf(found), row)) {
                found.message = written.message + " " + found.message;
                return RowOutcome(found, row, before, true);
            }
            if (found.kind != TOutcomeKind::Ok) {
                TPortOutcome unknown = RowOutcome(written, row, before, true);
                unknown.message += " " + found.message;
                return unknown;
            }
        }
    } catch (const EComPort& failure) {
        // Before the first write nothing was changed; during one it is not known.
        TPortOutcome failed = PortFailureOutcome(failure);
        failed.planLine = row.line;
        failed.requested = RequestedBy(row);
        failed.before = before;
        if (wrote)
            failed.changed = true;
        else if (!writing)
            failed.changed = false;
        return failed;
    }
}
