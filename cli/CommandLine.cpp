#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "cli/Platform.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/PortListing.h"

namespace {

std::string Megahertz(std::uint32_t hertz)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", hertz / 1e6);
    return text;
}

// "414.0 to 454.0 MHz in 0.5 MHz steps"
std::string BandInWords()
{
    return Megahertz(kBandLow) + " to " + Megahertz(kBandHigh) + " MHz in " + Megahertz(kChannelSpacing) + " MHz steps";
}

// Enough for a flaky line; a silent module costs a second a try.
constexpr int kMostRetries = 100;

struct TOptionRow {
    TOption option;
    const char* name;
    std::string help;  // its line (or lines) in the help, without the last line end
};

const std::vector<TOptionRow>& OptionTable()
{
    static const std::vector<TOptionRow> table = {
        {TOption::Port, "--port", PlatformUsage().portOption},
        {TOption::PortFilter, "--port-filter",
         "  --port-filter KEY=VALUE\n"
         "                the listed ports that match: vid=0403 or pid=6001 (four hex digits, 0x optional),\n"
         "                serial=S (exactly), name=T (a part of the description, any case),\n"
         "                location=PATTERN (* and ? as wildcards; the form is the platform's own,\n"
         "                see `ports`); a key given twice takes either value, different keys must\n"
         "                all match; not with --port; matching no port is wrong usage"},
        {TOption::AllPorts, "--all-ports", "  --all-ports   every listed port (read and scan; frames then go to whatever device is there)"},
        {TOption::WaitPort, "--wait-port",
         "  --wait-port S wait up to S seconds for a port (or a filter's match) not listed yet, or\n"
         "                busy, trying every 100 ms; then it is port-failed"},
        {TOption::Rate, "--rate", "  --rate R      the module's present serial rate: " + RatesInWords(TRateOrder::SlowestFirst)},
        {TOption::NewRate, "--new-rate", "  --new-rate R  the rate to write (write only; default: --rate)"},
        {TOption::Channel, "--channel",
         "  --channel C   the channel to write, " + ChannelsInWords() + " (" + BandInWords() + ")"},
        {TOption::RateHint, "--rate-hint", "  --rate-hint R the rate a scan tries first, then the others fastest first"},
        {TOption::Verify, "--verify", "  --verify      after a write, read the channel back and compare"},
        {TOption::Retries, "--retries",
         "  --retries N   make a read again, up to N more times (0 to " + std::to_string(kMostRetries) +
             ", default 0), when nothing,\n"
             "                too little or a frequency outside the band came: read, each rate of a\n"
             "                scan, a write's verification; a write is made again only by apply,\n"
             "                after a read shows the module does not hold what was asked"},
        {TOption::Plan, "--plan", "  --plan FILE   the plan apply follows (CSV, as apply says)"},
        {TOption::Check, "--check", "  --check       apply only reads and checks the plan and tells its rows: nothing is opened"},
        {TOption::Json, "--json", "  --json        one JSON object per port and line, in the order the ports were given"},
        {TOption::Trace, "--trace", "  --trace       every frame sent and chunk received, with milliseconds and hex, on stderr"},
        {TOption::LogDir, "--log-dir",
         "  --log-dir DIR a file per port and run in DIR (made if missing), named\n"
         "                <port>-<UTC start as yyyymmddTHHMMSSZ>-<process id>.log, each character of the\n"
         "                port outside A-Z a-z 0-9 . _ - made _, holding the port's trace and outcome line"},
        {TOption::Journal, "--journal",
         "  --journal F   appends each port's JSON line to F as the port ends, flushed to the disk\n"
         "                line by line, with its time (UTC), the run, the version and the adapter's\n"
         "                serial number and location"},
        {TOption::Help, "--help", "  --help        this text"},
        {TOption::Version, "--version", "  --version     the program's version"},
    };
    return table;
}

std::string NameOf(TOption option)
{
    for (const TOptionRow& row : OptionTable()) {
        if (row.option == option)
            return row.name;
    }
    throw std::logic_error("mt307c: an option without a row");
}

std::string CommandsInWords(const TCommandTable& table)
{
    std::vector<std::string> names;
    for (const TCommandRow& row : table)
        names.push_back(row.name);
    return ListInWords(names, "or");
}

std::optional<long long> WholeNumber(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int RateIndexGiven(TOption option, const std::string& text)
{
    if (const auto index = RateIndexFromText(text))
        return *index;
    throw TCommandLineError(NameOf(option) + " '" + text + "': " + NotARate());
}

int RetriesGiven(const std::string& text)
{
    const auto number = WholeNumber(text);
    if (!number || *number < 0 || *number > kMostRetries)
        throw TCommandLineError(NameOf(TOption::Retries) + " '" + text + "': not a number of retries (0 to " +
                                std::to_string(kMostRetries) + ")");
    return static_cast<int>(*number);
}

int ChannelIndexGiven(const std::string& text)
{
    if (const auto index = ChannelIndexFromText(text))
        return *index;
    throw TCommandLineError(NameOf(TOption::Channel) + " '" + text + "': " + NotAChannel());
}

std::string NonEmptyPath(TOption option, const std::string& text)
{
    if (text.empty())
        throw TCommandLineError(NameOf(option) + ": needs a value");
    return text;
}

// "--port a,b" and "--port a --port b" say the same.
void AddPorts(std::vector<std::string>& ports, const std::string& list)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (name.empty())
            throw TCommandLineError("--port '" + list + "': an empty port name");
        ports.push_back(name);
        if (comma == std::string::npos)
            return;
        start = comma + 1;
    }
}

void RequirePortsNamedOnce(const TCommandLine& line)
{
    // Two names of one device would have two runs talk to one module at once.
    std::unordered_map<std::string, std::string> seen;
    for (const std::string& port : line.ports) {
        const auto [earlier, added] = seen.emplace(DeviceIdentity(line, port), port);
        if (!added)
            throw TCommandLineError("--port '" + port + "': names the device of '" + earlier->second + "' again");
    }
}

void RequireNoOwnTerminal(const TCommandLine& line)
{
    for (const std::string& port : line.ports) {
        if (IsOwnTerminal(line, port))
            throw TCommandLineError("--port '" + port + "': the program's own terminal, not a serial port");
    }
}

// How the ports are chosen: by name, by filter or all of them, one way at a time.
void RequireOneWayOfChoosing(const TCommandLine& line)
{
    if (!line.ports.empty() && !line.portFilters.empty())
        throw TCommandLineError("--port-filter: not with --port (a filter chooses the ports itself)");
    if (line.allPorts && (!line.ports.empty() || !line.portFilters.empty()))
        throw TCommandLineError("--all-ports: not with --port or --port-filter");
}

std::chrono::milliseconds WaitGiven(const std::string& text)
{
    const auto number = WholeNumber(text);
    if (!number || *number < 0 || *number > 24 * 3600)
        throw TCommandLineError("--wait-port '" + text + "': not a number of seconds (0 to 86400)");
    return std::chrono::seconds(*number);
}

// What CLI11 collects before the values are judged: as given, so that the messages can quote them.
struct TGivenValues {
    std::vector<std::string> portLists;
    std::vector<std::string> portFilters;
    std::string rate, newRate, channel, waitPort, rateHint, retries, plan;
    std::string logDir, journal;
};

void Register(CLI::App& command, TOption option, TGivenValues& given)
{
    const std::string name = NameOf(option);
    const auto last = CLI::MultiOptionPolicy::TakeLast;
    switch (option) {
    case TOption::Port:
        command.add_option(name, given.portLists)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        return;
    case TOption::PortFilter:
        command.add_option(name, given.portFilters)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        return;
    case TOption::WaitPort: command.add_option(name, given.waitPort)->multi_option_policy(last); return;
    case TOption::Rate: command.add_option(name, given.rate)->multi_option_policy(last); return;
    case TOption::NewRate: command.add_option(name, given.newRate)->multi_option_policy(last); return;
    case TOption::Channel: command.add_option(name, given.channel)->multi_option_policy(last); return;
    case TOption::RateHint: command.add_option(name, given.rateHint)->multi_option_policy(last); return;
    case TOption::Retries: command.add_option(name, given.retries)->multi_option_policy(last); return;
    case TOption::Plan: command.add_option(name, given.plan)->multi_option_policy(last); return;
    case TOption::LogDir: command.add_option(name, given.logDir)->multi_option_policy(last); return;
    case TOption::Journal: command.add_option(name, given.journal)->multi_option_policy(last); return;
    case TOption::AllPorts:
    case TOption::Verify:
    case TOption::Check:
    case TOption::Json:
    case TOption::Trace:
    case TOption::Version: command.add_flag(name)->disable_flag_override(); return;
    case TOption::Help: break;  // CLI11's own
    }
    throw std::logic_error("mt307c: " + name + " is no command's option");
}

bool Given(const CLI::App& command, const std::string& option)
{
    return command.get_option_no_throw(option) != nullptr && command.count(option) > 0;
}

void Judge(const CLI::App& command, TOption option, const TGivenValues& given, TCommandLine& line)
{
    if (!Given(command, NameOf(option)))
        return;
    switch (option) {
    case TOption::Port:
        for (const std::string& list : given.portLists)
            AddPorts(line.ports, list);
        return;
    case TOption::PortFilter:
        for (const std::string& filter : given.portFilters)
            line.portFilters.push_back(ParsePortFilter(filter));
        return;
    case TOption::AllPorts: line.allPorts = true; return;
    case TOption::WaitPort: line.waitPort = WaitGiven(given.waitPort); return;
    case TOption::Rate: line.rateIndex = RateIndexGiven(option, given.rate); return;
    case TOption::NewRate: line.newRateIndex = RateIndexGiven(option, given.newRate); return;
    case TOption::Channel: line.channelIndex = ChannelIndexGiven(given.channel); return;
    case TOption::RateHint: line.rateHint = RateIndexGiven(option, given.rateHint); return;
    case TOption::Retries: line.retries = RetriesGiven(given.retries); return;
    case TOption::Verify: line.verify = true; return;
    case TOption::Plan:
        if (given.plan.empty())
            throw TCommandLineError(NameOf(option) + " '': names no file");
        line.plan = given.plan;
        return;
    case TOption::Check: line.check = true; return;
    case TOption::Json: line.json = true; return;
    case TOption::Trace: line.trace = true; return;
    case TOption::LogDir: line.logDir = NonEmptyPath(option, given.logDir); return;
    case TOption::Journal: line.journal = NonEmptyPath(option, given.journal); return;
    case TOption::Help:
    case TOption::Version: return;
    }
}

bool Present(TOption option, const TCommandLine& line)
{
    switch (option) {
    case TOption::Port: return !line.ports.empty() || !line.portFilters.empty() || line.allPorts;
    case TOption::Rate: return line.rateIndex.has_value();
    case TOption::NewRate: return line.newRateIndex.has_value();
    case TOption::Channel: return line.channelIndex.has_value();
    case TOption::Plan: return !line.plan.empty();
    default: throw std::logic_error("mt307c: " + NameOf(option) + " cannot be required");
    }
}

bool Takes(const TCommandRow& row, TOption option)
{
    return std::find(row.options.begin(), row.options.end(), option) != row.options.end();
}

// The one option of a CLI11 error message: it names it first ("--port: 1 required TEXT missing").
std::string OptionNamedIn(const std::string& message)
{
    const std::string name = message.substr(0, message.find_first_of(": "));
    return name.starts_with("-") ? name : "--" + name;
}

std::string OptionOf(const std::string& argument)
{
    return argument.starts_with("--") ? argument.substr(0, argument.find('=')) : argument;
}

// The option registered under `name` by the program or any command; null for none.
const CLI::Option* RegisteredOption(const CLI::App& app, const std::string& name)
{
    if (const CLI::Option* option = app.get_option_no_throw(name))
        return option;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (const CLI::Option* option = command->get_option_no_throw(name))
            return option;
    }
    return nullptr;
}

// CLI11 2.1's vector parse takes the arguments last first. "--port=" would have it take the
// argument after it as the value, "--verify=" pass as the flag, and "--" end the options: the
// first is given as an empty value, the second as a value, the last is refused once --help had
// its say (`refused`).
std::vector<std::string> ForCli11(const CLI::App& app, const std::vector<std::string>& arguments,
                                  std::optional<std::string>& refused)
{
    std::vector<std::string> reversed;
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        if (*argument == "--") {
            refused = "'--': unknown option";
            continue;
        }
        const std::string option = OptionOf(*argument);
        const CLI::Option* registered = RegisteredOption(app, option);
        if (!argument->starts_with("--") || !argument->ends_with("=") || registered == nullptr ||
            option == NameOf(TOption::Help)) {
            reversed.push_back(*argument);
        } else if (registered->get_items_expected_max() == 0) {
            reversed.push_back(*argument + "''");  // a value all the same, for CLI11 to refuse
        } else {
            reversed.emplace_back();
            reversed.push_back(option);
        }
    }
    return reversed;
}

// The first argument a command did not take, said the way a user can act on.
[[noreturn]] void RefuseExtra(const CLI::App& app, const CLI::App& command, const std::string& extra)
{
    const std::string option = OptionOf(extra);
    if (extra.starts_with("-")) {
        for (const CLI::App* other : app.get_subcommands({})) {
            if (other->get_option_no_throw(option) != nullptr)
                throw TCommandLineError(option + ": not an option of " + command.get_name());
        }
    }
    throw TCommandLineError("'" + extra + "': unknown option");
}

void Parse(CLI::App& app, const std::vector<std::string>& arguments)
{
    std::optional<std::string> refused;
    std::vector<std::string> reversed = ForCli11(app, arguments, refused);
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& error) {
        const std::string message = error.what();
        const std::string option = OptionNamedIn(message);
        if (message.find("flag override") != std::string::npos) {
            const auto given = std::find_if(arguments.begin(), arguments.end(),
                                            [&option](const std::string& a) { return a.starts_with(option + "="); });
            throw TCommandLineError("'" + (given != arguments.end() ? *given : option) + "': " + option +
                                    " takes no value");
        }
        throw TCommandLineError(option + ": needs a value");
    } catch (const CLI::CallForHelp&) {
        throw;
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        throw TCommandLineError(message);
    }
    if (refused)
        throw TCommandLineError(*refused);
}

// The row's options judged into `line`, then what it requires.
void JudgeCommand(const TCommandRow& row, const CLI::App& command, const TGivenValues& given, TCommandLine& line)
{
    for (const TOptionRow& option : OptionTable()) {
        if (option.option == TOption::Json || Takes(row, option.option))
            Judge(command, option.option, given, line);
    }
    if (Takes(row, TOption::Port)) {
        RequireOneWayOfChoosing(line);
        RequireNoOwnTerminal(line);
        RequirePortsNamedOnce(line);
    }
    for (const TRequirement& requirement : row.required) {
        if (!Takes(row, requirement.option))
            throw std::logic_error("mt307c: " + row.name + " requires an option it does not take");
        if (!Present(requirement.option, line))
            throw TCommandLineError(NameOf(requirement.option) + ": " + row.name + " needs " + requirement.what);
    }
}

// The dispatch finds a row by its name: two rows of one name would have one run the other's job.
void RequireOneRowEach(const TCommandTable& table)
{
    for (auto row = table.begin(); row != table.end(); ++row) {
        for (auto earlier = table.begin(); earlier != row; ++earlier) {
            if (earlier->name == row->name)
                throw std::logic_error("mt307c: " + row->name + " is a command twice in the table");
        }
    }
}

}  // namespace

std::string ListInWords(const std::vector<std::string>& items, const std::string& lastJoiner)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " " + lastJoiner + " " : ", ";
        text += items[i];
    }
    return text;
}

std::string RatesInWords(TRateOrder order, const std::string& lastJoiner)
{
    std::vector<std::string> rates;
    for (const TRateRow& row : kRateRows)
        rates.push_back(std::to_string(row.serialRate));
    if (order == TRateOrder::FastestFirst)
        std::reverse(rates.begin(), rates.end());
    return ListInWords(rates, lastJoiner);
}

std::string ChannelsInWords()
{
    return "1 to " + std::to_string(kChannelCount);
}

std::optional<int> RateIndexFromText(std::string_view text)
{
    const auto number = WholeNumber(text);
    if (number && *number > 0 && *number <= static_cast<long long>(UINT32_MAX))
        return RateIndexOf(static_cast<std::uint32_t>(*number));
    return std::nullopt;
}

std::optional<int> ChannelIndexFromText(std::string_view text)
{
    const auto number = WholeNumber(text);
    if (!number || *number < 1 || *number > kChannelCount)
        return std::nullopt;
    return static_cast<int>(*number) - 1;
}

std::string NotARate()
{
    return "not a rate of the module (" + RatesInWords(TRateOrder::SlowestFirst) + ")";
}

std::string NotAChannel()
{
    return "not a channel (" + ChannelsInWords() + ")";
}

const TCommandRow& RowOf(const TCommandTable& table, const std::string& command)
{
    const auto row = std::find_if(table.begin(), table.end(), [&](const TCommandRow& r) { return r.name == command; });
    if (row == table.end())
        throw std::logic_error("mt307c: a command without a row");
    return *row;
}

TCommandLine ParseCommandLine(const TCommandTable& table, const std::vector<std::string>& arguments)
{
    RequireOneRowEach(table);
    TCommandLine line;
    const std::string commands = "(" + CommandsInWords(table) + ")";
    if (arguments.empty())
        throw TCommandLineError("no command given (" + CommandsInWords(table) + "; --help tells more)");

    // Help wins over everything else, whatever CLI11 would refuse first.
    if (std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        arguments.end()) {
        line.asked = TAsked::Help;
        return line;
    }

    CLI::App app("mt307c");  // the help flag is set before the commands, which inherit it
    app.allow_extras();
    app.require_subcommand(0, 1);
    TGivenValues given;
    Register(app, TOption::Version, given);
    for (const TCommandRow& row : table) {
        CLI::App* command = app.add_subcommand(row.name);
        // Options the command does not take come back as extras, so that the message can say
        // whether another command takes them.
        command->allow_extras();
        Register(*command, TOption::Json, given);
        for (const TOption option : row.options)
            Register(*command, option, given);
        if (row.listsPorts)
            AddPortsListingOptions(*command, line);
    }

    try {
        Parse(app, arguments);
    } catch (const CLI::CallForHelp&) {
        line.asked = TAsked::Help;
        return line;
    }

    if (app.count(NameOf(TOption::Version)) > 0) {
        if (arguments.size() > 1)
            throw TCommandLineError("'" + arguments[1] + "': --version takes nothing more");
        line.asked = TAsked::Version;
        return line;
    }
    if (!app.remaining().empty() || app.get_subcommands().empty()) {
        if (arguments.front().starts_with("-"))
            throw TCommandLineError("'" + arguments.front() + "': a command comes first " + commands);
        throw TCommandLineError("'" + arguments.front() + "': not a command " + commands);
    }
    const CLI::App& command = *app.get_subcommands().front();
    if (const std::vector<std::string> extras = command.remaining(); !extras.empty())
        RefuseExtra(app, command, extras.front());

    line.asked = TAsked::Command;
    line.command = command.get_name();
    JudgeCommand(RowOf(table, line.command), command, given, line);
    return line;
}

std::string UsageText(const TCommandTable& table)
{
    std::string text = R"(Usage: mt307c COMMAND [OPTIONS]

Reads and writes the radio channel and serial rate of Kovrel MT-307c modules, on one port
or on many at once.

Commands:
)";
    for (const TCommandRow& row : table)
        text += row.help + "\n";
    text += "\nOptions:\n";
    for (const TOptionRow& option : OptionTable())
        text += option.help + "\n";
    return text + "\n" + PlatformUsage().portsListingOptions + R"(Exit codes (with several ports, the highest of any port):
  0  every port succeeded
  1  a module did not answer, or answered wrong
  2  wrong usage (nothing was opened)
  3  a port could not be used
  4  a verification read back a different channel
  130  Ctrl+C: writes under way finished, every other port told as interrupted; on Linux the
       program then ends by SIGINT, as other programs do

Ctrl+C lets each write under way send its three frames and move its port, starts nothing
new, and ends reads and scans at once; a second Ctrl+C ends the program at once.
)";
}

std::string VersionText()
{
    return "mt307c " MT307C_VERSION "\n";
}
