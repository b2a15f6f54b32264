#include "cli/ApplyCommand.h"

#include <map>

#include "cli/JsonText.h"
#include "cli/Outcome.h"
#include "cli/Platform.h"
#include "cli/PlanProgress.h"
#include "cli/PlanRowJob.h"
#include "cli/PortRunner.h"
#include "protocol/RateTable.h"
#include "serial/PortListing.h"
#include "serial/TComPort.h"

namespace {

[[noreturn]] void RefuseRow(const TPlan& plan, const TPlanRow& row, const std::string& what)
{
    throw TCommandLineError(plan.fileName + ":" + std::to_string(row.line) + ": " + ColumnName(plan.identity) + " '" +
                            row.identity + "': " + what);
}

// The listed port a serial number names, exactly one.
TPlanTarget ListedPortWith(const TPlan& plan, const TPlanRow& row, const std::vector<TPortDescription>& listed)
{
    std::vector<const TPortDescription*> matches;
    for (const TPortDescription& port : listed) {
        if (port.serial == row.identity)
            matches.push_back(&port);
    }
    if (matches.empty())
        RefuseRow(plan, row, "no listed port has it");
    if (matches.size() > 1) {
        std::vector<std::string> names;
        for (const TPortDescription* port : matches)
            names.push_back(port->name);
        RefuseRow(plan, row, "several listed ports have it (" + ListInWords(names, "and") + ")");
    }
    return {matches.front()->name, matches.front()->device};
}

std::string PresentRateInWords(const TPlanRow& row)
{
    return row.rateIndex ? std::to_string(RateTableRow(*row.rateIndex)->serialRate) + " bit/s tried first"
                         : "present rate found by scan";
}

// --check: the rows as they would run, one line each.
int PrintRows(const TPlan& plan, const std::vector<TPlanTarget>& targets, bool json, std::ostream& out)
{
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const TPlanRow& row = plan.rows[i];
        const TModuleFields asked = RequestedBy(row);
        if (!json) {
            out << plan.fileName << ":" << row.line << ": " << targets[i].port << " (" << targets[i].device
                << "): channel " << *asked.channel << ", " << *asked.frequency << " Hz, " << *asked.rate
                << " bit/s; " << PresentRateInWords(row) << '\n';
            continue;
        }
        nlohmann::ordered_json line;
        line["plan_line"] = row.line;
        line["port"] = targets[i].port;
        line["device"] = targets[i].device;
        line["requested"] = {{"channel", *asked.channel}, {"frequency", *asked.frequency}, {"rate", *asked.rate}};
        line["present_rate"] =
            row.rateIndex ? nlohmann::ordered_json(RateTableRow(*row.rateIndex)->serialRate) : nlohmann::ordered_json();
        out << JsonLine(line) << '\n';
    }
    out << std::flush;
    return 0;
}

// How the rows ended so far, for the progress line and the summary.
struct TRowCounts {
    std::size_t ok = 0, unchanged = 0, failed = 0, interrupted = 0;

    void Add(TOutcomeKind kind)
    {
        switch (kind) {
        case TOutcomeKind::Ok: ++ok; return;
        case TOutcomeKind::Unchanged: ++unchanged; return;
        case TOutcomeKind::ModuleFailed:
        case TOutcomeKind::PortFailed:
        case TOutcomeKind::Mismatch: ++failed; return;
        }
    }
    std::size_t Done() const { return ok + unchanged + failed + interrupted; }
    std::string Summary() const
    {
        return "apply: " + std::to_string(Done()) + " rows: " + std::to_string(ok) + " ok, " +
               std::to_string(unchanged) + " unchanged, " + std::to_string(failed) + " failed, " +
               std::to_string(interrupted) + " interrupted";
    }
};

int RunPlan(const TPlan& plan, const std::vector<TPlanTarget>& targets, const TCommandLine& line, std::ostream& out,
            std::ostream& errors)
{
    const int retries = 0;
    std::vector<TPortTask> tasks;
    tasks.reserve(plan.rows.size());
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        tasks.push_back({targets[i].port, [row = plan.rows[i], retries](TPortSession& session) {
                             return RunPlanRow(session, row, retries);
                         }});
    }

    TLineStream errorLines(errors);
    TTraceLog trace(errorLines);
    TOutcomePrinter printer(line.json, out, errorLines, /*textInOrder=*/true);
    TPlanProgress progress(errors, ShowsProgress(line.trace));
    TRowCounts counts;
    progress.Show(0, tasks.size(), 0);
    RunOnEveryPort(tasks, line.trace ? &trace : nullptr, [&](std::size_t index, const TPortOutcome& ended) {
        // The runner's own outcomes (a port it could not run) carry the row too.
        TPortOutcome outcome = ended;
        outcome.planLine = plan.rows[index].line;
        outcome.requested = RequestedBy(plan.rows[index]);
        counts.Add(outcome.kind);
        progress.Clear();
        printer.Finished(index, outcome);
        progress.Show(counts.Done(), tasks.size(), counts.failed);
    });
    progress.Clear();
    errorLines.WriteLine("mt307c: " + counts.Summary());
    return printer.ExitCode();
}

int RunApply(const TCommandLine& line, std::ostream& out, std::ostream& errors)
{
    const TPlan plan = ReadPlanFile(line.plan);
    const std::vector<TPlanTarget> targets = ResolvePlan(plan, line);
    if (line.check)
        return PrintRows(plan, targets, line.json, out);
    return RunPlan(plan, targets, line, out, errors);
}

}  // namespace

std::vector<TPlanTarget> ResolvePlan(const TPlan& plan, const TCommandLine& line)
{
    std::vector<TPlanTarget> targets;
    targets.reserve(plan.rows.size());
    if (plan.identity == TPlanIdentity::Port) {
        for (const TPlanRow& row : plan.rows)
            targets.push_back({row.identity, DevicePathForPort(row.identity)});
        for (std::size_t i = 1; i < plan.rows.size(); ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (PortNamesSameDevice(targets[i].port, targets[j].port))
                    RefuseRow(plan, plan.rows[i], "the adapter of line " + std::to_string(plan.rows[j].line) + " again");
            }
        }
        return targets;
    }

    const std::vector<TPortDescription> listed = MachinePorts(line);
    std::map<std::string, int> lineOfPort;  // listed names are the listing's own, one per device
    for (const TPlanRow& row : plan.rows) {
        if (plan.identity != TPlanIdentity::Serial)
            RefuseRow(plan, row, "not yet");
        targets.push_back(ListedPortWith(plan, row, listed));
        const auto [earlier, first] = lineOfPort.emplace(targets.back().port, row.line);
        if (!first)
            RefuseRow(plan, row, "the adapter of line " + std::to_string(earlier->second) + " again");
    }
    return targets;
}

TCommandRow ApplyCommandRow()
{
    return {"apply",
            {TOption::Plan, TOption::Check, TOption::Trace},
            {{TOption::Plan, "a plan"}},
            /*listsPorts=*/true,
            RunApply,
            "  apply --plan FILE [--check]\n"
            "                             leaves each module of a plan at its row's channel and rate,\n"
            "                             every row at once; sends nothing more to a module that holds\n"
            "                             them already (judged by the channel and the serial rate: the\n"
            "                             paired rate cannot be read back); --check tells the rows and\n"
            "                             opens nothing. The plan is CSV (',' or ';', quotes as in\n"
            "                             RFC 4180, '#' comments) with a header naming one of port,\n"
            "                             serial or location (the adapter: a module has no identity of\n"
            "                             its own), channel, new_rate and optionally rate (the present\n"
            "                             rate, tried first; else found as scan finds it):\n"
            "                               port,channel,new_rate,rate\n"
            "                               ttyUSB0,44,9600,1200"};
}
