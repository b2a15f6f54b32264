#include "cli/Commands.h"

#include "cli/ApplyCommand.h"
#include "cli/Platform.h"
#include "cli/PortDescriptionFormat.h"
#include "cli/PortSelection.h"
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
        return RunAndPrint(TasksOnChosenPorts(line, jobFor(line)), line, out, errors);
    };
}

int ListPorts(const TCommandLine& line, std::ostream& out, std::ostream&)
{
    const bool chosen = !line.portFilters.empty();
    for (const TPortDescription& port : chosen ? ChosenListedPorts(line) : MachinePorts(line))
        out << (line.json ? PortDescriptionJson(port) : PortDescriptionLine(port)) << '\n';
    return 0;
}

const TRequirement kSomePort{TOption::Port, "at least one port"};
const TRequirement kPresentRate{TOption::Rate, "the module's present rate"};

}  // namespace

TCommandTable CommandTable()
{
    const std::string channels = "(" + ChannelsInWords() + ")";
    return {
        {"ports", {TOption::PortFilter}, {}, /*listsPorts=*/true, ListPorts, PlatformUsage().portsCommand},
        {"read", {TOption::Port, TOption::PortFilter, TOption::AllPorts, TOption::WaitPort, TOption::Rate, TOption::Trace},
         {kSomePort, kPresentRate}, true,
         OnChosenPorts([](const TCommandLine& line) -> TPortJob {
             return [rate = *line.rateIndex](TPortSession& session) { return RunRead(session, rate); };
         }),
         "  read  --port P --rate R    the module's frequency and channel " + channels},
        {"write",
         {TOption::Port, TOption::PortFilter, TOption::WaitPort, TOption::Rate, TOption::NewRate, TOption::Channel,
          TOption::Verify, TOption::Trace},
         {kSomePort, kPresentRate, {TOption::Channel, "the channel to write"}}, true,
         OnChosenPorts([](const TCommandLine& line) -> TPortJob {
             const TWriteRequest request{*line.rateIndex, line.newRateIndex.value_or(*line.rateIndex),
                                         *line.channelIndex, line.verify};
             return [request](TPortSession& session) { return RunWrite(session, request); };
         }),
         "  write --port P --rate R --channel C [--new-rate R2] [--verify]\n"
         "                             sends the channel and the rate R2 (default R) at R, then moves\n"
         "                             the port to R2; --verify reads the channel back at R2"},
        ApplyCommandRow(),
        {"scan", {TOption::Port, TOption::PortFilter, TOption::AllPorts, TOption::WaitPort, TOption::Trace}, {kSomePort},
         true,
         OnChosenPorts([](const TCommandLine&) -> TPortJob { return RunScan; }),
         "  scan  --port P             finds the module's present rate and its channel"},
    };
}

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
    outcome.channel = *result.channelIndex + 1;
    return outcome;
}

TPortOutcome RunWrite(TPortSession& session, const TWriteRequest& request)
{
    TComPort& port = session.Port();
    // The window writes on the port its read left open at the module's rate.
    port.SetBaudRate(RateTableRow(request.rateIndex)->portSetting);
    port.Open();

    TModuleState state;
    const TWriteResult result = WriteModule(port, state, request.channelIndex, request.newRateIndex);

    TPortOutcome outcome;
    outcome.message = result.succeeded ? kStatusWriteOk : kStatusWriteFailed;
    outcome.rate = RateTableRow(request.newRateIndex)->serialRate;
    outcome.channel = request.channelIndex + 1;
    outcome.frequency = FrequencyFromChannelIndex(request.channelIndex);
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
        check.channel.reset();
        return check;
    }
    if (check.channel != outcome.channel) {
        check.kind = TOutcomeKind::Mismatch;
        check.message = std::string(kStatusWriteOk) + " Verification read channel " +
                        std::to_string(*check.channel) + ", not " + std::to_string(*outcome.channel) + ".";
        return check;
    }
    check.message = std::string(kStatusWriteOk) + " " + check.message;
    return check;
}

TPortOutcome RunScan(TPortSession& session)
{
    TComPort& port = session.Port();
    TComTimeouts timeouts = port.Settings().Timeouts;
    TPortOutcome outcome;
    outcome.message = "No answer at " + RatesInWords(TRateOrder::FastestFirst) + " bit/s.";

    for (int index = kRateCount - 1; index >= 0; --index) {
        const TRateRow row = kRateRows[static_cast<std::size_t>(index)];
        timeouts.ReadTotalMultiplier = 0;
        timeouts.ReadTotalConstant = static_cast<int>(ScanTryWait(row.serialRate).count());
        port.SetTimeouts(timeouts);
        port.SetBaudRate(row.portSetting);
        port.Open();
        // What a wrong rate left on the line goes before the next try, as between two reads.
        session.ServeIdle();

        TIOBuffer buffer{};  // each try on a clean buffer: no earlier byte can complete it
        const TReadResult answer = ReadExchange(port, buffer);
        if (answer.received.size() == std::size_t{kConfigReplyLength} && answer.Succeeded()) {
            outcome.kind = TOutcomeKind::Ok;
            outcome.rate = row.serialRate;
            outcome.frequency = answer.frequency;
            outcome.channel = *answer.channelIndex + 1;
            outcome.message = kStatusReadOk;
            return outcome;
        }
    }
    return outcome;
}

std::chrono::milliseconds ScanTryWait(std::uint32_t bitsPerSecond)
{
    const std::uint64_t bits = 10ull * (kReadFrameLength + kConfigReplyLength);
    const std::uint64_t wireMs = (bits * 1000 + bitsPerSecond - 1) / bitsPerSecond;  // rounded up
    return std::chrono::milliseconds(wireMs) + kScanAnswerMargin;
}
