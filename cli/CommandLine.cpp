#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>

#include "cli/PortsListingOptions.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/PortListing.h"

namespace {

const std::string kCommands = "(ports, read, write or scan)";
const std::string kCommandsHint = "(ports, read, write or scan; --help tells more)";

std::optional<long> WholeNumber(std::string_view text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int RateIndexOf(const std::string& option, const std::string& text)
{
    if (const auto number = WholeNumber(text)) {
        for (int index = 0; index < kRateCount; ++index) {
            if (static_cast<long>(RateTableRow(index)->serialRate) == *number)
                return index;
        }
    }
    throw TCommandLineError(option + " '" + text + "': not a rate of the module (1200, 2400, 4800 or 9600)");
}

int ChannelIndexOf(const std::string& text)
{
    const auto number = WholeNumber(text);
    if (!number || *number < 1 || *number > kChannelCount)
        throw TCommandLineError("--channel '" + text + "': not a channel (1 to 81)");
    return static_cast<int>(*number) - 1;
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

void RequirePortsNamedOnce(const std::vector<std::string>& ports)
{
    // Two names of one device would have the second run refused as busy by the first.
    for (std::size_t i = 1; i < ports.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (PortNamesSameDevice(ports[i], ports[j]))
                throw TCommandLineError("--port '" + ports[i] + "': names a port given already");
        }
    }
}

bool TakesValue(std::string_view option)
{
    return option == "--port" || option == "--rate" || option == "--new-rate" || option == "--channel" ||
           option == "--sysfs-root" || option == "--by-id-dir";
}

bool IsFlag(std::string_view option)
{
    return option == "--verify" || option == "--json" || option == "--trace" || option == "--version";
}

// What CLI11 collects before the values are judged: as given, so that the messages can quote them.
struct TGivenValues {
    std::vector<std::string> portLists;
    std::string rate, newRate, channel;
};

CLI::App* AddCommand(CLI::App& app, const char* name)
{
    CLI::App* command = app.add_subcommand(name);
    // Options the command does not take come back as extras, so that the message can say
    // whether another command takes them.
    command->allow_extras();
    command->add_flag("--json")->disable_flag_override();
    return command;
}

void AddPortOptions(CLI::App& command, TGivenValues& given)
{
    command.add_option("--port", given.portLists)->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command.add_flag("--trace")->disable_flag_override();
}

// The one option of a CLI11 error message: it names it first ("--port: 1 required TEXT missing").
std::string OptionNamedIn(const std::string& message)
{
    const std::string name = message.substr(0, message.find_first_of(": "));
    return name.starts_with("-") ? name : "--" + name;
}

bool Given(const CLI::App& command, const std::string& option)
{
    return command.get_option_no_throw(option) != nullptr && command.count(option) > 0;
}

std::string OptionOf(const std::string& argument)
{
    return argument.starts_with("--") ? argument.substr(0, argument.find('=')) : argument;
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

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    if (arguments.empty())
        throw TCommandLineError(std::string("no command given ") + kCommandsHint);

    // Help wins over everything else, whatever CLI11 would refuse first.
    if (std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        arguments.end()) {
        line.command = TCommand::Help;
        return line;
    }

    CLI::App app("mt307c");  // the help flag is set before the commands, which inherit it
    app.allow_extras();
    app.require_subcommand(0, 1);
    app.add_flag("--version")->disable_flag_override();

    TGivenValues given;
    CLI::App* ports = AddCommand(app, "ports");
    AddPortsListingOptions(*ports, line);
    CLI::App* read = AddCommand(app, "read");
    CLI::App* write = AddCommand(app, "write");
    CLI::App* scan = AddCommand(app, "scan");
    for (CLI::App* command : {read, write, scan})
        AddPortOptions(*command, given);
    for (CLI::App* command : {read, write})
        command->add_option("--rate", given.rate)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    write->add_option("--channel", given.channel)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    write->add_option("--new-rate", given.newRate)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    write->add_flag("--verify")->disable_flag_override();

    // CLI11 takes the arguments last first. "--port=" would have it take the arguments after it
    // as the value, "--verify=" pass as the flag, and "--" end the options: the first is given
    // as an empty value, the second as a value, the last is refused once --help had its say.
    std::vector<std::string> reversed;
    std::optional<std::string> refused;
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        const std::string option = OptionOf(*argument);
        if (*argument == "--") {
            refused = "'--': unknown option";
            continue;
        }
        if (argument->starts_with("--") && argument->ends_with("=") && IsFlag(option)) {
            reversed.push_back(*argument + "''");  // a value all the same, for CLI11 to refuse
            continue;
        }
        if (argument->starts_with("--") && argument->ends_with("=") && TakesValue(option)) {
            reversed.emplace_back();
            reversed.push_back(option);
        } else {
            reversed.push_back(*argument);
        }
    }
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        line.command = TCommand::Help;
        return line;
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
    } catch (const CLI::ParseError& error) {
        std::string message = error.what();
        std::replace(message.begin(), message.end(), '\n', ' ');
        throw TCommandLineError(message);
    }

    if (refused)
        throw TCommandLineError(*refused);
    if (app.count("--version") > 0) {
        if (arguments.size() > 1)
            throw TCommandLineError("'" + arguments[1] + "': --version takes nothing more");
        line.command = TCommand::Version;
        return line;
    }
    if (!app.remaining().empty() || app.get_subcommands().empty()) {
        if (arguments.front().starts_with("-"))
            throw TCommandLineError("'" + arguments.front() + "': a command comes first " + kCommands);
        throw TCommandLineError("'" + arguments.front() + "': not a command " + kCommands);
    }
    const CLI::App& command = *app.get_subcommands().front();
    if (const std::vector<std::string> extras = command.remaining(); !extras.empty())
        RefuseExtra(app, command, extras.front());

    const std::string name = command.get_name();
    line.command = name == "ports" ? TCommand::Ports
                   : name == "read" ? TCommand::Read
                   : name == "write" ? TCommand::Write
                                     : TCommand::Scan;
    line.json = command.count("--json") > 0;
    if (line.command == TCommand::Ports)
        return line;

    for (const std::string& list : given.portLists)
        AddPorts(line.ports, list);
    if (Given(command, "--rate"))
        line.rateIndex = RateIndexOf("--rate", given.rate);
    if (line.command == TCommand::Write) {
        if (write->count("--new-rate") > 0)
            line.newRateIndex = RateIndexOf("--new-rate", given.newRate);
        if (write->count("--channel") > 0)
            line.channelIndex = ChannelIndexOf(given.channel);
        line.verify = write->count("--verify") > 0;
    }
    line.trace = Given(command, "--trace");

    if (line.ports.empty())
        throw TCommandLineError("--port: " + name + " needs at least one port");
    RequirePortsNamedOnce(line.ports);
    if ((line.command == TCommand::Read || line.command == TCommand::Write) && !line.rateIndex)
        throw TCommandLineError("--rate: " + name + " needs the module's present rate");
    if (line.command == TCommand::Write && !line.channelIndex)
        throw TCommandLineError("--channel: write needs the channel to write");
    return line;
}
