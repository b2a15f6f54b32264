#include "cli/CommandLine.h"

#include <charconv>
#include <set>
#include <string_view>

#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/TComPort.h"

namespace {

std::optional<TCommand> CommandNamed(std::string_view name)
{
    if (name == "ports")
        return TCommand::Ports;
    if (name == "read")
        return TCommand::Read;
    if (name == "write")
        return TCommand::Write;
    if (name == "scan")
        return TCommand::Scan;
    return std::nullopt;
}

std::string CommandName(TCommand command)
{
    switch (command) {
    case TCommand::Ports: return "ports";
    case TCommand::Read: return "read";
    case TCommand::Write: return "write";
    case TCommand::Scan: return "scan";
    default: return "mt307c";
    }
}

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
            if (RateTableRow(index)->serialRate == *number)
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

// Options each command takes; anything else given to it is a mistake worth saying.
bool Takes(TCommand command, std::string_view option)
{
    if (option == "--json")
        return true;
    if (command == TCommand::Ports)
        return option == "--sysfs-root" || option == "--by-id-dir";
    if (option == "--port" || option == "--trace")
        return true;
    if (command == TCommand::Read)
        return option == "--rate";
    if (command == TCommand::Write)
        return option == "--rate" || option == "--channel" || option == "--new-rate" || option == "--verify";
    return false;  // scan: --port, --trace and --json only
}

bool TakesValue(std::string_view option)
{
    return option == "--port" || option == "--rate" || option == "--new-rate" || option == "--channel" ||
           option == "--sysfs-root" || option == "--by-id-dir";
}

bool IsKnownOption(std::string_view option)
{
    return TakesValue(option) || option == "--verify" || option == "--json" || option == "--trace";
}

void RequirePortsNamedOnce(const std::vector<std::string>& ports)
{
    // Two names of one device would have the second run refused as busy by the first.
    std::set<std::string> devices;
    for (const std::string& port : ports) {
        if (!devices.insert(DevicePathForPort(port)).second)
            throw TCommandLineError("--port '" + port + "': names a port given already");
    }
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    TCommandLine line;
    if (arguments.empty())
        throw TCommandLineError("no command given (ports, read, write or scan; --help tells more)");
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.command = TCommand::Help;
            return line;
        }
    }
    if (arguments.front() == "--version") {
        if (arguments.size() > 1)
            throw TCommandLineError("'" + arguments[1] + "': --version takes nothing more");
        line.command = TCommand::Version;
        return line;
    }
    const auto command = CommandNamed(arguments.front());
    if (!command) {
        if (arguments.front().starts_with("-"))
            throw TCommandLineError("'" + arguments.front() + "': a command comes first (ports, read, write or scan)");
        throw TCommandLineError("'" + arguments.front() + "': not a command (ports, read, write or scan)");
    }
    line.command = *command;
    const std::string name = CommandName(line.command);

    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        std::optional<std::string> value;
        if (const std::size_t equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        if (!IsKnownOption(option))
            throw TCommandLineError("'" + arguments[i] + "': unknown option");
        if (!Takes(line.command, option))
            throw TCommandLineError(option + ": not an option of " + name);
        if (TakesValue(option)) {
            if (!value) {
                if (i + 1 >= arguments.size())
                    throw TCommandLineError(option + ": needs a value");
                value = arguments[++i];
            }
        } else if (value) {
            throw TCommandLineError("'" + arguments[i] + "': " + option + " takes no value");
        }

        if (option == "--port")
            AddPorts(line.ports, *value);
        else if (option == "--rate")
            line.rateIndex = RateIndexOf(option, *value);
        else if (option == "--new-rate")
            line.newRateIndex = RateIndexOf(option, *value);
        else if (option == "--channel")
            line.channelIndex = ChannelIndexOf(*value);
        else if (option == "--sysfs-root")
            line.sysfsTtyRoot = *value;
        else if (option == "--by-id-dir")
            line.byIdFolder = *value;
        else if (option == "--verify")
            line.verify = true;
        else if (option == "--json")
            line.json = true;
        else if (option == "--trace")
            line.trace = true;
    }

    if (line.command == TCommand::Ports)
        return line;
    if (line.ports.empty())
        throw TCommandLineError("--port: " + name + " needs at least one port");
    RequirePortsNamedOnce(line.ports);
    if ((line.command == TCommand::Read || line.command == TCommand::Write) && !line.rateIndex)
        throw TCommandLineError("--rate: " + name + " needs the module's present rate");
    if (line.command == TCommand::Write && !line.channelIndex)
        throw TCommandLineError("--channel: write needs the channel to write");
    return line;
}
