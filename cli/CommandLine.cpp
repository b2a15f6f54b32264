/*
 * Turns the program's arguments into a TCommandLine and words the help, the version and the
 * refusals from the same tables. ParseCommandLine builds a CLI11 app from the command table and
 * lets the adapter sort the texts by option; each option row's judge then sets its part of the
 * line, and the checks that span several options follow. A user's mistake leaves as
 * TCommandLineError, a contradiction within the tables as std::logic_error. The helpers that read
 * rates and channels and the ones that list them draw on the same rate table and channel count, so
 * a refusal names what the check accepts.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>

#include "cli/Cli11Adapter.h"
#include "cli/OptionTable.h"
#include "cli/Platform.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/PortListing.h"

namespace {

// The row of the option `name`, among the program's and the platform's; a command that names an
// option without one is the program's own fault.
const TOptionRow& OptionRowOf(const std::vector<TOptionRow>& rows, const std::string& name)
{
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TOptionRow& r) { return r.name == name; });
    if (row == rows.end())
        throw std::logic_error("mt307c: " + name + " is no option of the table");
    // The reference points into `rows` and must not outlive that vector.
    return *row;
}

std::string CommandsInWords(const TCommandTable& table)
{
    std::vector<std::string> names;
    for (const TCommandRow& row : table)
        names.push_back(row.name);
    return ListInWords(names, "or");
}

void RequirePortsNamedOnce(const TCommandLine& line)
{
    // Two names of one device would have two runs talk to one module at once.
    std::unordered_map<std::string, std::string> seen;
    for (const std::string& port : line.ports) {
        // emplace does not overwrite: when the identity is already there, `added` is false and
        // `earlier` still holds the port name given first, which the message quotes.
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
    // After these two checks at most one way is in use. None at all passes here; a command that
    // needs a port says so in its `required` list, which is checked later.
    if (!line.ports.empty() && !line.portFilters.empty())
        throw TCommandLineError("--port-filter: not with --port (a filter chooses the ports itself)");
    if (line.allPorts && (!line.ports.empty() || !line.portFilters.empty()))
        throw TCommandLineError("--all-ports: not with --port or --port-filter");
}

bool Takes(const TCommandRow& row, const std::string& option)
{
    return std::find(row.options.begin(), row.options.end(), option) != row.options.end();
}

// What a command takes, in the table's order: --json, its row's options, and with a listing the
// platform's.
std::vector<TOptionRow> OptionsOf(const TCommandRow& row)
{
    // Each name is looked up for the throw alone: the loop below walks the option table, so a
    // misspelt name would just be left out without a word.
    for (const std::string& name : row.options)
        OptionRowOf(OptionTable(), name);
    std::vector<TOptionRow> options;
    // The option table's order, not that of row.options, decides the order of the result.
    // JudgeCommand walks this result, so when two values are bad, the option that stands earlier
    // in the table is the one reported.
    for (const TOptionRow& option : OptionTable()) {
        if (option.name == "--json" || Takes(row, option.name))
            options.push_back(option);
    }
    if (row.listsPorts) {
        for (TOptionRow& option : PortsListingOptionRows())
            options.push_back(std::move(option));
    }
    return options;
}

// The first argument a command did not take, said the way a user can act on.
[[noreturn]] void RefuseExtra(const CLI::App& app, const CLI::App& command, const std::string& extra)
{
    // The value is cut off before the lookup, so "--rate=1200" is looked up as "--rate". Given to
    // scan, which does not take it while read does, it yields "--rate: not an option of scan". A
    // stray word or an option no command has is quoted whole as unknown.
    const std::string option = OptionOf(extra);
    if (extra.starts_with("-") && AnyCommandTakes(app, option))
        throw TCommandLineError(option + ": not an option of " + command.get_name());
    throw TCommandLineError("'" + extra + "': unknown option");
}

// The command's options judged into `line`, in the row's order, then what it requires.
void JudgeCommand(const TCommandRow& row, const CLI::App& command, TCommandLine& line)
{
    for (const TOptionRow& option : OptionsOf(row)) {
        // An option not given is not judged, so its field in `line` keeps its default. For a flag
        // that was given, the texts below are empty.
        if (!WasGiven(command, option.name))
            continue;
        const std::vector<std::string> texts = GivenTexts(command, option.name);
        option.judge(TGivenOption{option.name, texts}, line);
    }
    // These checks compare ports and filters as a whole, so they wait until every option is
    // judged. The way of choosing comes first, so that a line mixing the ways is refused for that
    // before any port name is looked into.
    if (Takes(row, "--port")) {
        RequireOneWayOfChoosing(line);
        RequireNoOwnTerminal(line);
        RequirePortsNamedOnce(line);
    }
    for (const TRequirement& requirement : row.required) {
        const TOptionRow& option = OptionRowOf(OptionTable(), requirement.option);
        // A required option the row does not take could never be given, and one without `present`
        // could not be checked. Both are mistakes in the tables, found when the command is parsed,
        // and so no refusal of the user's line.
        if (!Takes(row, requirement.option) || !option.present)
            throw std::logic_error("mt307c: " + row.name + " requires " + requirement.option + ", which it cannot");
        if (!option.present(line))
            throw TCommandLineError(requirement.option + ": " + row.name + " needs " + requirement.what);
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
        // With three items, i = 1 puts a comma and i = 2 the joiner. A single item gets neither,
        // and an empty list gives an empty text.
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
    // Nothing is sorted here: SlowestFirst is kRateRows as it stands and FastestFirst its reverse,
    // so the rows have to run from slowest to fastest.
    if (order == TRateOrder::FastestFirst)
        std::reverse(rates.begin(), rates.end());
    return ListInWords(rates, lastJoiner);
}

std::string ChannelsInWords()
{
    return "1 to " + std::to_string(kChannelCount);
}

std::optional<long long> WholeNumberFromText(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the test of
    // `end`, and a number too big by `error`. A leading minus is read as part of the number, so
    // callers check the lower bound themselves.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<int> RateIndexFromText(std::string_view text)
{
    const auto number = WholeNumberFromText(text);
    // The upper bound must be tested before the cast: 4294968496 would wrap to 1200 and pass for a
    // rate.
    if (number && *number > 0 && *number <= static_cast<long long>(UINT32_MAX))
        return RateIndexOf(static_cast<std::uint32_t>(*number));
    return std::nullopt;
}

std::optional<int> ChannelIndexFromText(std::string_view text)
{
    const auto number = WholeNumberFromText(text);
    // Users count channels from 1, the program from 0. With 81 channels "1" gives 0 and "81" gives
    // 80, while "0" and "82" give none.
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
    // Comes first so that a doubled row fails every run, even one that asks for help.
    RequireOneRowEach(table);
    TCommandLine line;
    const std::string commands = "(" + CommandsInWords(table) + ")";
    // The checks further down use arguments.front(), so an empty list has to leave here.
    if (arguments.empty())
        throw TCommandLineError("no command given (" + CommandsInWords(table) + "; --help tells more)");

    // Help wins over everything else, whatever CLI11 would refuse first.
    if (std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        arguments.end()) {
        line.asked = TAsked::Help;
        return line;
    }

    CLI::App app("mt307c");  // the help flag is set before the commands, which inherit it
    // Unknown words and a lacking command are let through CLI11 on purpose: the checks after the
    // parse refuse them in the program's own words, and --version needs no command.
    app.allow_extras();
    app.require_subcommand(0, 1);
    RegisterOption(app, OptionRowOf(OptionTable(), "--version"));
    for (const TCommandRow& row : table) {
        CLI::App* command = app.add_subcommand(row.name);
        // Options the command does not take come back as extras, so that the message can say
        // whether another command takes them.
        command->allow_extras();
        for (const TOptionRow& option : OptionsOf(row))
            RegisterOption(*command, option);
    }

    try {
        ParseWithCli11(app, arguments);
    } catch (const CLI::CallForHelp&) {
        // Whatever CLI11 itself takes as a call for help, beyond the two exact spellings searched
        // for above, gets the same answer.
        line.asked = TAsked::Help;
        return line;
    }

    // Has to come before the check for a command, which would refuse a lone --version.
    if (WasGiven(app, "--version")) {
        if (arguments.size() > 1)
            throw TCommandLineError("'" + arguments[1] + "': --version takes nothing more");
        line.asked = TAsked::Version;
        return line;
    }
    // remaining() gives the app's own extras, not those of the command. "--rate 1200 read" leaves
    // "--rate" here and is told that a command comes first; "raed --rate 1200" is told that 'raed'
    // is not a command.
    if (!app.remaining().empty() || app.get_subcommands().empty()) {
        if (arguments.front().starts_with("-"))
            throw TCommandLineError("'" + arguments.front() + "': a command comes first " + commands);
        throw TCommandLineError("'" + arguments.front() + "': not a command " + commands);
    }
    const CLI::App& command = *app.get_subcommands().front();
    // Extras are refused before any value is judged, so an unknown option is reported ahead of a
    // bad value.
    if (const std::vector<std::string> extras = command.remaining(); !extras.empty())
        RefuseExtra(app, command, extras.front());

    line.asked = TAsked::Command;
    line.command = command.get_name();
    // RowOf finds the row, since the subcommands were registered from this same table.
    JudgeCommand(RowOf(table, line.command), command, line);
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
    for (const TOptionRow& option : OptionTable()) {
        // An option with an empty help is left out of the usage text, yet is registered and judged
        // like the others.
        if (!option.help.empty())
            text += option.help + "\n";
    }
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
    // MT307C_VERSION must be a string literal, as it is joined to its neighbours at compile time.
    return "mt307c " MT307C_VERSION "\n";
}
