#include "cli/Program.h"

#include "cli/CommandLine.h"
#include "cli/OutcomePrinter.h"
#include "cli/MachinePorts.h"
#include "cli/PortDescriptionFormat.h"
#include "cli/PortRunner.h"
#include "cli/ReadCommand.h"
#include "cli/ScanCommand.h"
#include "cli/TraceLog.h"
#include "cli/Usage.h"
#include "cli/WriteCommand.h"

#include <stdexcept>

namespace {

constexpr int kUsageExitCode = 2;

int ListPortsCommand(const TCommandLine& line, std::ostream& out)
{
    for (const TPortDescription& port : MachinePorts(line))
        out << (line.json ? PortDescriptionJson(port) : PortDescriptionLine(port)) << '\n';
    return 0;
}

TPortJob JobFor(const TCommandLine& line)
{
    switch (line.command) {
    case TCommand::Read:
        return [rate = *line.rateIndex](TPortSession& session) { return RunRead(session, rate); };
    case TCommand::Write: {
        const TWriteRequest request{*line.rateIndex, line.newRateIndex.value_or(*line.rateIndex),
                                    *line.channelIndex, line.verify};
        return [request](TPortSession& session) { return RunWrite(session, request); };
    }
    case TCommand::Scan:
        return [](TPortSession& session) { return RunScan(session); };
    case TCommand::Help:
    case TCommand::Version:
    case TCommand::Ports:
        break;  // answered before any port is touched
    }
    throw std::logic_error("mt307c: not a command run on ports");
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    TCommandLine line;
    try {
        line = ParseCommandLine(arguments);
    } catch (const TCommandLineError& error) {
        errors << "mt307c: " << error.what() << '\n';
        return kUsageExitCode;
    }

    switch (line.command) {
    case TCommand::Help:
        out << UsageText();
        return 0;
    case TCommand::Version:
        out << VersionText();
        return 0;
    case TCommand::Ports:
        return ListPortsCommand(line, out);
    default:
        break;
    }

    TLineStream errorLines(errors);
    TTraceLog trace(errorLines);
    TOutcomePrinter printer(line.json, out, errorLines);
    RunOnEveryPort(line.ports, line.trace ? &trace : nullptr, JobFor(line),
                   [&](std::size_t index, const TPortOutcome& outcome) { printer.Finished(index, outcome); });
    return printer.ExitCode();
}
