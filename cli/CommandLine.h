#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/PortFilter.h"

// What a run is asked for: the help, the version, or a command of the table.
enum class TAsked { Help, Version, Command };

// What one run of mt307c is asked to do. Rates are rate-table indexes, the channel an index
// from 0; the parser has already refused anything outside them.
struct TCommandLine {
    TAsked asked = TAsked::Help;
    std::string command;  // with TAsked::Command: the name of its row
    std::vector<std::string> ports;  // in the order given; the JSON output keeps this order
    std::optional<int> rateIndex;     // --rate
    std::optional<int> newRateIndex;  // --new-rate
    std::optional<int> channelIndex;  // --channel
    std::vector<TPortFilter> portFilters;  // --port-filter, in the order given
    bool allPorts = false;                 // every listed port
    // How long a port not listed yet, or busy, is waited for; none: not at all.
    std::optional<std::chrono::milliseconds> waitPort;
    bool verify = false;
    int retries = 0;                  // --retries: more read exchanges after a faulty answer
    std::optional<int> rateHint;      // --rate-hint: the rate a scan tries first
    std::string plan;    // --plan: the plan's file, as given
    bool check = false;  // --check: tell a plan's rows, open nothing
    bool json = false;
    bool trace = false;
    std::optional<std::string> logDir;   // --log-dir: a folder for a log file per port, as given
    std::optional<std::string> journal;  // --journal: the file each port's JSON line is appended to
    // Where the port listing reads the kernel's list and the stable links; tests hand it a fake tree.
    std::filesystem::path sysfsTtyRoot = "/sys/class/tty";
    std::filesystem::path byIdFolder = "/dev/serial/by-id";
    std::filesystem::path usbDevicesRoot = "/sys/bus/usb/devices";  // where adapters without a port are found
    // For tests: where a listed kernel name's device is (empty: /dev), so that a fake tree's
    // ports can be pseudo-terminals.
    std::filesystem::path deviceFolder;
    // For tests on Windows: a file of fake devices that stands for the registry and the device
    // manager (empty: the system's).
    std::filesystem::path fakeDevicesFile;
};

// An argument that cannot be followed; the message is one line naming it.
class TCommandLineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An option a command cannot run without, and what the refusal says it is for.
struct TRequirement {
    std::string option;  // its name, "--rate"
    std::string what;    // "--rate: read needs <what>"
};

// What a command does once its line is parsed: its lines go to `out`, failures and the trace to
// `errors`; returns the exit code. A command run on ports builds one task a port (or a plan's
// row) and hands them to RunAndPrint (cli/RunOutput.h).
using TCommandJob = std::function<int(const TCommandLine& line, std::ostream& out, std::ostream& errors)>;

// One command: the CLI11 registration, the help, the checks after parsing and the dispatch all
// read it, so that a command is exactly as its row says.
struct TCommandRow {
    std::string name;
    // The names of what it takes besides --json (rows of OptionTable, cli/OptionTable.h), in the
    // order they are judged.
    std::vector<std::string> options;
    std::vector<TRequirement> required;  // checked in this order, after every value is judged
    bool listsPorts = false;  // takes the platform's options of the port listing (cli/Platform.h)
    TCommandJob job;
    std::string help;  // its lines under "Commands:", without the last line end
};
using TCommandTable = std::vector<TCommandRow>;

// The row named `command`; a command without one is the program's own fault (logic_error).
const TCommandRow& RowOf(const TCommandTable& table, const std::string& command);

// `arguments` without the program name, read against `table`. Throws TCommandLineError; opens nothing.
TCommandLine ParseCommandLine(const TCommandTable& table, const std::vector<std::string>& arguments);

// What --help prints: the table's commands, the options and the exit codes.
std::string UsageText(const TCommandTable& table);
// What --version prints.
std::string VersionText();

// "a, b, c or d": how the program's own words list things.
std::string ListInWords(const std::vector<std::string>& items, const std::string& lastJoiner);
// The module's serial rates from the rate table, slowest or fastest first, joined by `lastJoiner`.
enum class TRateOrder { SlowestFirst, FastestFirst };
std::string RatesInWords(TRateOrder order, const std::string& lastJoiner = "or");
// The channels by number, from the channel plan: "1 to 81".
std::string ChannelsInWords();

// A whole decimal number, all of `text`; none for anything else (a sign, a space, too big).
std::optional<long long> WholeNumberFromText(std::string_view text);
// A rate or a channel number as a user writes it, wherever it is given (an option, a plan):
// the rate-table index, or the channel index from 0; none for anything else.
std::optional<int> RateIndexFromText(std::string_view text);
std::optional<int> ChannelIndexFromText(std::string_view text);
// Why such a value was refused: "not a rate of the module (1200, ...)", "not a channel (1 to 81)".
std::string NotARate();
std::string NotAChannel();
