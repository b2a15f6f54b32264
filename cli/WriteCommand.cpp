/*
 * Opens the port at the module's present rate, writes the channel and the new rate, and on request
 * reads the channel back at the new rate. The write's outcome is filled in first; without
 * verification, or after a failed write, it is what the caller gets. Otherwise the outcome of
 * RunRead is returned, with its message extended to tell that the write itself went through.
 */
#include "cli/WriteCommand.h"

#include "cli/ReadCommand.h"
#include "operations/ModuleState.h"
#include "operations/StatusTexts.h"
#include "operations/WriteOperation.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"

TPortOutcome RunWrite(TPortSession& session, const TWriteRequest& request)
{
    // Both rate indexes must name a row of the rate table, because the rows are dereferenced
    // without a test.
    TComPort& port = session.Port();
    // The window writes on the port its read left open at the module's rate.
    port.SetBaudRate(RateTableRow(request.rateIndex)->portSetting);
    port.Open();

    TModuleState state;
    const TWriteResult result = WriteModule(port, state, request.channelIndex, request.newRateIndex);

    TPortOutcome outcome;
    outcome.message = result.succeeded ? kStatusWriteOk : kStatusWriteFailed;
    outcome.rate = RateTableRow(request.newRateIndex)->serialRate;
    // Indexes count from 0 and channels from 1: index 80 is reported as channel 81.
    outcome.channel = request.channelIndex + 1;
    outcome.frequency = FrequencyFromChannelIndex(request.channelIndex);
    // The kind keeps its default here, and no verification follows a write that failed.
    if (!result.succeeded)
        return outcome;
    if (!request.verify) {
        outcome.kind = TOutcomeKind::Ok;
        return outcome;
    }

    session.ServeIdle();
    TPortOutcome check = RunRead(session, request.newRateIndex);
    if (check.kind != TOutcomeKind::Ok) {
        check.message = std::string(kStatusWriteOk) + " " + check.message + " (verification)";
        // The write is reported as done but unconfirmed, so no channel is given as if it had been
        // read.
        check.channel.reset();
        return check;
    }
    // Both sides are channel numbers counted from 1, and the message names the one read before the
    // one asked for.
    if (check.channel != outcome.channel) {
        check.kind = TOutcomeKind::Mismatch;
        check.message = std::string(kStatusWriteOk) + " Verification read channel " +
                        std::to_string(*check.channel) + ", not " + std::to_string(*outcome.channel) + ".";
        return check;
    }
    check.message = std::string(kStatusWriteOk) + " " + check.message;
    return check;
}
