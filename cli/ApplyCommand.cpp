/*
 * Carries out a plan with one task per row, or with --check prints what would be run. RunApply
 * reads the plan, has ResolvePlan find a target for each row, and passes both to PrintRows or
 * RunPlan. Rows and targets are paired by index, so the target vector must keep the plan's order
 * and length. A row that cannot be resolved throws before a task is built, so one bad row stops
 * the whole plan.
 */
#include "cli/ApplyCommand.h"

#include <chrono>
#include <thread>
#include <unordered_map>
#include <utility>

#include "cli/JsonText.h"
#include "cli/Outcome.h"
#include "cli/Platform.h"
#include "cli/PlanRowJob.h"
#include "cli/PortSelection.h"
#include "cli/RunOutput.h"
#include "cli/TerminalText.h"
#include "protocol/RateTable.h"

namespace {

// Gives the refusals one form, such as "plan.csv:3: serial 'A1': no listed port matches it", and
// never returns, so callers need no branch after it.
[[noreturn]] void RefuseRow(const TPlan& plan, const TPlanRow& row, const std::string& what)
{
    throw TCommandLineError(plan.fileName + ":" + std::to_string(row.line) + ": " + ColumnName(plan.identity) + " '" +
                            row.identity + "': " + what);
}

// The switch has no default, which lets a compiler warn when an identity is added without a key.
// The return after it just serves values outside the enumeration.
TIdentityKey KeyOf(TPlanIdentity identity)
{
    switch (identity) {
    case TPlanIdentity::Port: return TIdentityKey::Port;
    case TPlanIdentity::Serial: return TIdentityKey::Serial;
    case TPlanIdentity::Location: return TIdentityKey::Location;
    }
    return TIdentityKey::Port;
}

// The row's listed port, where exactly one matches; none where none does yet.
std::optional<TPlanTarget> ListedTarget(const TPlan& plan, const TPlanRow& row, const TCommandLine& line,
                                        const std::vector<TPortDescription>& listed)
{
    // No match is not an error at this point: the caller decides whether to wait or to refuse.
    const TIdentityMatch match = ResolveIdentity(line, listed, KeyOf(plan.identity), row.identity);
    if (match.ports.empty())
        return std::nullopt;
    // More than one match is refused at once, even with --wait-port, since waiting would not tell
    // which port is meant.
    if (match.ports.size() > 1) {
        std::vector<std::string> names;
        for (const TPortDescription& port : match.ports)
            names.push_back(port.name);
        RefuseRow(plan, row, "several listed ports match it (" + ListInWords(names, "and") + ")");
    }
    return TPlanTarget{match.ports.front().name, match.ports.front().device, true};
}

// Every row's listed port; with --wait-port the listing is read again until each row has
// one or the time is up, and a row still without one is left unlisted.
std::vector<TPlanTarget> ListedTargets(const TPlan& plan, const TCommandLine& line)
{
    // One slot per row, empty until its port turns up.
    std::vector<std::optional<TPlanTarget>> found(plan.rows.size());
    // Without --wait-port the deadline is now. The steady clock keeps the wait right when the
    // system time is changed.
    const auto until = std::chrono::steady_clock::now() + line.waitPort.value_or(std::chrono::milliseconds(0));
    // The listing is read before the deadline is looked at, so even a wait of 0 gets one pass. The
    // pause comes before each later pass, not after the last.
    for (bool first = true;; first = false) {
        if (!first)
            std::this_thread::sleep_for(kWaitPortPoll);
        // One listing serves all rows of a pass, so they are judged against the same set of ports.
        const std::vector<TPortDescription> listed = MachinePorts(line);
        bool missing = false;
        for (std::size_t i = 0; i < plan.rows.size(); ++i) {
            // A row that has its port keeps it and is not looked up again, even if the port leaves
            // the listing while others are awaited.
            if (!found[i])
                found[i] = ListedTarget(plan, plan.rows[i], line, listed);
            missing = missing || !found[i];
        }
        // The deadline is tested once per pass, so the wait can overrun it by about one poll and
        // one listing.
        if (!missing || !line.waitPort || std::chrono::steady_clock::now() >= until)
            break;
    }
    std::vector<TPlanTarget> targets;
    targets.reserve(plan.rows.size());
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        // A plain run refuses the first row without a port. With --wait-port the row goes on as
        // unlisted, with its identity in place of a port name and no device, and gets its own
        // result later.
        if (!found[i] && !line.waitPort)
            RefuseRow(plan, plan.rows[i], "no listed port matches it");
        targets.push_back(found[i].value_or(TPlanTarget{plan.rows[i].identity, "", false}));
    }
    return targets;
}

// For the plain --check lines only; the JSON form gives the rate as a number or null.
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
        // The three fields are dereferenced below without a test, so RequestedBy has to fill in
        // channel, frequency and rate for every row.
        const TModuleFields asked = RequestedBy(row);
        if (!json) {
            out << TerminalText(plan.fileName) << ":" << row.line << ": " << TerminalText(targets[i].port) << " ("
                << TerminalText(targets[i].device) << "): channel " << *asked.channel << ", " << *asked.frequency << " Hz, " << *asked.rate
                << " bit/s; " << PresentRateInWords(row) << '\n';
            continue;
        }
        // The ordered type writes the keys in the order they are set here.
        nlohmann::ordered_json line;
        line["plan_line"] = row.line;
        line["port"] = targets[i].port;
        line["device"] = targets[i].device;
        line["requested"] = {{"channel", *asked.channel}, {"frequency", *asked.frequency}, {"rate", *asked.rate}};
        // The empty value prints as null: the row names no present rate, so a scan has to find it.
        line["present_rate"] =
            row.rateIndex ? nlohmann::ordered_json(RateTableRow(*row.rateIndex)->serialRate) : nlohmann::ordered_json();
        out << JsonLine(line) << '\n';
    }
    out << std::flush;
    return 0;
}

// Expects targets that ResolvePlan made with the same command line. A target is unlisted only when
// --wait-port was given, and that is what makes dereferencing line.waitPort below valid.
int RunPlan(const TPlan& plan, const std::vector<TPlanTarget>& targets, const TCommandLine& line, std::ostream& out,
            std::ostream& errors)
{
    std::vector<TPortTask> tasks;
    tasks.reserve(plan.rows.size());
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const TPlanRow& row = plan.rows[i];
        // The row and the retry count are copied into the job, so it does not depend on the plan
        // or the loop once it is made.
        const TPortJob job = [row, retries = line.retries](TPortSession& session) {
            return RunPlanRow(session, row, retries);
        };
        // Each row as --port names its port, waiting for it with --wait-port.
        TPortTask task = targets[i].listed ? TaskOnNamedPort(line, targets[i].port, job)
                                           : NoPortMatchedTask(targets[i].port, *line.waitPort);
        // The plan's line and the requested values are set on either kind of task, so a row whose
        // port never appeared still carries them.
        task.planLine = row.line;
        task.requested = RequestedBy(row);
        tasks.push_back(std::move(task));
    }
    return RunAndPrint(tasks, line, out, errors, {.inOrder = true, .progress = true, .summary = true});
}

int RunApply(const TCommandLine& line, std::ostream& out, std::ostream& errors)
{
    const TPlan plan = ReadPlanFile(line.plan);
    const std::vector<TPlanTarget> targets = ResolvePlan(plan, line);
    // Matters for --check with --wait-port, where ResolvePlan lets unmatched rows through. A plan
    // by port has its targets marked as listed without a look at the listing, so a pass here does
    // not show that such a port exists.
    for (std::size_t i = 0; i < targets.size() && line.check; ++i) {
        if (!targets[i].listed)
            RefuseRow(plan, plan.rows[i], "no listed port matches it");
    }
    if (line.check)
        return PrintRows(plan, targets, line.json, out);
    return RunPlan(plan, targets, line, out, errors);
}

}  // namespace

// The two ways of finding targets meet in one test for adapters named twice, which therefore
// covers plans by port as well.
std::vector<TPlanTarget> ResolvePlan(const TPlan& plan, const TCommandLine& line)
{
    std::vector<TPlanTarget> targets;
    if (plan.identity == TPlanIdentity::Port) {
        // Named as --port names them: a port need not be listed to be opened.
        targets.reserve(plan.rows.size());
        for (const TPlanRow& row : plan.rows) {
            // Tested for this column alone, since here the name comes straight from the plan and
            // not from the listing.
            if (IsOwnTerminal(line, row.identity))
                RefuseRow(plan, row, "the program's own terminal, not a serial port");
            targets.push_back({row.identity, DeviceOfPort(line, row.identity), true});
        }
    } else {
        targets = ListedTargets(plan, line);
    }
    // Maps each device to the plan line that claimed it first.
    std::unordered_map<std::string, int> lineOfDevice;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // An unlisted row has no device yet that could be compared.
        if (!targets[i].listed)
            continue;
        const auto [earlier, first] = lineOfDevice.emplace(DeviceIdentity(line, targets[i].port), plan.rows[i].line);
        if (!first)
            RefuseRow(plan, plan.rows[i], "the adapter of line " + std::to_string(earlier->second) + " again");
    }
    return targets;
}

// The table entry through which RunApply is reached. The code here does not read --trace,
// --log-dir or --journal itself; RunPlan hands them on with the whole command line. The help text
// repeats the options and the column names, so a change to either has to be made there too.
TCommandRow ApplyCommandRow()
{
    return {"apply",
            {"--plan", "--check", "--wait-port", "--retries", "--trace", "--log-dir",
             "--journal"},
            {{"--plan", "a plan"}},
            /*listsPorts=*/true,
            RunApply,
            "  apply --plan FILE [--check] [--retries N] [--wait-port S] [--journal F] [--log-dir DIR]\n"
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
            "                               ttyUSB0,44,9600,1200\n"
            "                             A line per row in the plan's order, with plan_line, before and\n"
            "                             after (what the module held and holds; null where unknown),\n"
            "                             requested and changed; outcome unchanged (exit code 0) where\n"
            "                             nothing was written; a summary on stderr after the rows"};
}
