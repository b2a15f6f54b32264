/*
 * Holds the table of commands and the jobs that read, write and scan a module through a port
 * session. For the commands run on ports, OnChosenPorts turns the parsed line into one job and
 * passes the resulting tasks to RunAndPrint, while the port listing prints straight to the output.
 * RunRead is also the verification step of RunWrite, so both judge an answer alike. A failed
 * exchange leaves the outcome's kind at its default; a port failure travels as EComPort, which
 * RunWrite catches to add what was asked, while the read and the scan have no handler for it here.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <vector>

#include "cli/ApplyCommand.h"
#include "cli/ModuleReads.h"
#include "cli/Platform.h"
#include "cli/PortDescriptionFormat.h"
#include "cli/PortSelection.h"
#include "cli/RunOutput.h"
#include "serial/EComPort.h"
#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "operations/WriteOperation.h"
#include "protocol/ChannelPlan.h"
#include "protocol/Frames.h"
#include "protocol/RateTable.h"

namespace {

// A command run on the ports the line chooses (PortSelection.h): `jobFor` makes the job each
// port runs.
TCommandJob OnChosenPorts(std::function<TPortJob(const TCommandLine&)> jobFor)
{
    return [jobFor = std::move(jobFor)](const TCommandLine& line, std::ostream& out, std::ostream& errors) {
        // jobFor is called once a run, after parsing, and its one job is handed over for all the
        // chosen ports. A job must therefore keep nothing that belongs to a single port.
        return RunAndPrint(TasksOnChosenPorts(line, jobFor(line)), line, out, errors);
    };
}

int ListPorts(const TCommandLine& line, std::ostream& out, std::ostream&)
{
    const bool chosen = !line.portFilters.empty();
    std::vector<TPortDescription> listed = chosen ? ChosenListedPorts(line) : MachinePorts(line);
    // An adapter without a port matches no filter: it has nothing a command could open.
    if (!chosen) {
        for (TPortDescription& adapter : MachineAdaptersWithoutPort(line))
            listed.push_back(std::move(adapter));
    }
    for (const TPortDescription& port : listed)
        out << (line.json ? PortDescriptionJson(port) : PortDescriptionLine(port)) << '\n';
    // An empty list prints no line and still ends with 0.
    return 0;
}

const TRequirement kSomePort{"--port", "at least one port"};
const TRequirement kPresentRate{"--rate", "the module's present rate"};

}  // namespace

TCommandTable CommandTable()
{
    const std::string channels = "(" + ChannelsInWords() + ")";
    // The values follow the order of TCommandRow: name, options, required, listsPorts, job, help.
    // An option whose value a job dereferences has to stand in `required` as well, or a line
    // without it would reach the job.
    return {
        {"ports", {"--port-filter"}, {}, /*listsPorts=*/true, ListPorts, PlatformUsage().portsCommand},
        {"read",
         {"--port", "--port-filter", "--all-ports", "--wait-port", "--rate", "--retries",
          "--trace", "--log-dir", "--journal"},
         {kSomePort, kPresentRate}, true,
         OnChosenPorts([](const TCommandLine& line) -> TPortJob {
             // Dereferencing the rate rests on kPresentRate in this row's `required`. The values
             // are captured by copy, so the job does not depend on `line`.
             return [rate = *line.rateIndex, retries = line.retries](TPortSession& session) {
                 return RunRead(session, rate, retries);
             };
         }),
         "  read  --port P --rate R    the module's frequency and channel " + channels},
        {"write",
         {"--port", "--port-filter", "--wait-port", "--rate", "--new-rate", "--channel",
          "--verify", "--retries", "--trace", "--log-dir", "--journal"},
         {kSomePort, kPresentRate, {"--channel", "the channel to write"}}, true,
         OnChosenPorts([](const TCommandLine& line) -> TPortJob {
             // Without --new-rate the present rate is written again, so the port ends at the rate
             // it began with. The channel can be dereferenced because the row requires --channel.
             const TWriteRequest request{*line.rateIndex, line.newRateIndex.value_or(*line.rateIndex),
                                         *line.channelIndex, line.verify, line.retries};
             return [request](TPortSession& session) { return RunWrite(session, request); };
         }),
         "  write --port P --rate R --channel C [--new-rate R2] [--verify]\n"
         "                             sends the channel and the rate R2 (default R) at R, then moves\n"
         "                             the port to R2; --verify reads the channel back at R2"},
        ApplyCommandRow(),
        {"scan",
         {"--port", "--port-filter", "--all-ports", "--wait-port", "--rate-hint",
          "--retries", "--trace", "--log-dir", "--journal"},
         {kSomePort}, true,
         OnChosenPorts([](const TCommandLine& line) -> TPortJob {
             const TScanRequest request{line.rateHint, line.retries};
             return [request](TPortSession& session) { return RunScan(session, request); };
         }),
         "  scan  --port P [--rate-hint R]\n"
         "                             finds the module's present rate and its channel"},
    };
}

TPortOutcome RunRead(TPortSession& session, int rateIndex, int retries)
{
    const TReadResult result = ReadWithRetries(session, rateIndex, retries);

    TPortOutcome outcome;
    if (!result.Succeeded()) {
        // Frequency, channel and rate are left unfilled, so nothing of a faulty answer is told as
        // the module's state.
        outcome.message = kStatusReadFailed;
        return outcome;
    }
    outcome.kind = TOutcomeKind::Ok;
    outcome.message = kStatusReadOk;
    outcome.frequency = result.frequency;
    // A result that succeeded has a channel index; it counts from 0, the outcome from 1.
    outcome.channel = *result.channelIndex + 1;
    // The rate was not part of the answer: that the module answered at this rate is what shows it.
    outcome.rate = RateTableRow(rateIndex)->serialRate;
    return outcome;
}

namespace {

TPortOutcome WriteAndVerify(TPortSession& session, const TWriteRequest& request, const TModuleFields& requested)
{
    TComPort& port = session.Port();
    // The window writes on the port its read left open at the module's rate.
    port.SetBaudRate(RateTableRow(request.rateIndex)->portSetting);
    port.Open();

    TModuleState state;
    TWriteResult result;
    {
        // The inner braces end this guard before the verification. Ctrl+C lets a write under way
        // finish but ends a read at once, so the guard must cover the frames and nothing after
        // them.
        const TPortSession::TWriteUnderWay underWay(session);
        result = WriteModule(port, state, request.channelIndex, request.newRateIndex);
    }

    TPortOutcome outcome;
    outcome.message = result.succeeded ? kStatusWriteOk : kStatusWriteFailed;
    const std::uint32_t newRate = *requested.rate;
    outcome.requested = requested;
    // These two are not read back: a write judged good is taken to have set what was asked.
    if (result.succeeded) {
        outcome.channel = outcome.requested->channel;
        outcome.frequency = outcome.requested->frequency;
    }
    // The third answer is never judged for the write's success, but only an exact
    // acknowledgement says that the module took the rate.
    if (result.serialRateReply == std::vector<std::uint8_t>(kAcknowledgement.begin(), kAcknowledgement.end()))
        outcome.rate = newRate;
    // The rate is judged before this return, so even a failed write tells the new rate if the
    // third answer confirmed it.
    if (!result.succeeded)
        return outcome;
    // A stop at this point does not undo the write, which the module has acknowledged. The outcome
    // is therefore Ok, and the message says that the verification asked for was left out.
    if (!request.verify || session.Stopping()) {
        outcome.kind = TOutcomeKind::Ok;
        if (request.verify)
            outcome.message += " Verification not made: interrupted (Ctrl+C).";
        return outcome;
    }

    // What the module sent after its last acknowledgement must not be read as its answer; it
    // came at the old rate, or the new one if it had switched.
    const std::uint32_t slower = std::min(RateTableRow(request.rateIndex)->serialRate, newRate);
    // A change between 1200 and a faster rate, in either direction, gives 1200 here. Characters
    // take longest at the slower rate, so a silence judged by it holds for both.
    DiscardUntilQuiet(port, slower);
    session.ServeIdle();
    TPortOutcome check = RunRead(session, request.newRateIndex, request.retries);
    check.requested = outcome.requested;
    if (check.kind != TOutcomeKind::Ok) {
        // The acknowledgements still say what the module took.
        outcome.kind = check.kind;
        outcome.message = std::string(kStatusWriteOk) + " " + check.message + " (verification)";
        return outcome;
    }
    // From here on `check` is returned instead of `outcome`, as what the module answered outranks
    // what it acknowledged. Asked for channel 5 and read as 7, the line has the kind Mismatch,
    // channel 7, and 5 under `requested`. The rate needs no comparison: the answer came at the new
    // one.
    if (check.channel != outcome.requested->channel) {
        check.kind = TOutcomeKind::Mismatch;
        check.message = std::string(kStatusWriteOk) + " Verification read channel " +
                        std::to_string(*check.channel) + ", not " + std::to_string(*outcome.requested->channel) + ".";
        return check;
    }
    check.message = std::string(kStatusWriteOk) + " " + check.message;
    return check;
}

}  // namespace

TPortOutcome RunWrite(TPortSession& session, const TWriteRequest& request)
{
    // Built outside the try block so that the handler below can still use it.
    const TModuleFields requested{FrequencyFromChannelIndex(request.channelIndex), request.channelIndex + 1,
                                  RateTableRow(request.newRateIndex)->serialRate};
    try {
        return WriteAndVerify(session, request, requested);
    } catch (const EComPort& failure) {
        // A port failure says nothing of what the module holds, but the line still says what was asked.
        TPortOutcome outcome = PortFailureOutcome(failure);
        // A port failure during the verification ends here too. What the acknowledgements had
        // confirmed is gone with WriteAndVerify's own outcome, so the line tells the failure and
        // the request.
        outcome.requested = requested;
        return outcome;
    }
}

TScanOutcome ScanModule(TPortSession& session, const TScanRequest& request)
{
    const TScanFinding finding = ScanRates(session, request.rateHint, request.retries);
    TScanOutcome scan;
    if (!finding.rateIndex) {
        // With no rate found, the scan's own account of why becomes the message, and rateIndex
        // stays empty, which is how a caller tells a miss.
        scan.outcome.message = finding.failure;
        return scan;
    }
    // Kept beside the outcome, which has the serial rate itself, so that a caller can go on at the
    // rate found without looking up its index.
    scan.rateIndex = finding.rateIndex;
    scan.outcome.kind = TOutcomeKind::Ok;
    scan.outcome.rate = RateTableRow(*finding.rateIndex)->serialRate;
    scan.outcome.frequency = finding.answer.frequency;
    scan.outcome.channel = *finding.answer.channelIndex + 1;
    scan.outcome.message = kStatusReadOk;
    return scan;
}

TPortOutcome RunScan(TPortSession& session, const TScanRequest& request)
{
    return ScanModule(session, request).outcome;
}
