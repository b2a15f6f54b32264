/*
 * Holds the program's options as one table, in which a row joins an option's name and help to the
 * lambda that turns its typed text into fields of TCommandLine. The helpers before the table parse
 * and check the text, and refuse it by throwing TCommandLineError with the option's own name, so
 * that several rows can share one helper. The single-value helpers read the last value given and
 * so need at least one; the flag rows, which have none, must not call them. Limits such as
 * kMostRetries go into both the check and the words shown to the user.
 */
#include "cli/OptionTable.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "cli/Platform.h"
#include "cli/PortFilter.h"
#include "protocol/ChannelPlan.h"

namespace {

// Enough for a flaky line; a silent module costs a second a try.
constexpr int kMostRetries = 100;
// One day, 86400 seconds; WaitGiven quotes this number when it refuses a value.
constexpr long long kMostWaitSeconds = 24 * 3600;

// The column the help's explanations start at, and the width they are wrapped to.
constexpr std::size_t kHelpIndent = 16;
// Counted from the left edge, so the explanations themselves have 100 - 16 = 84 columns.
constexpr std::size_t kHelpWidth = 100;

// Rounds to one decimal place: 414000000 gives "414.0" and 500000 gives "0.5", but a step finer
// than 0.1 MHz would not show exactly. The largest 32-bit value gives "4295.0", which fits the 16
// bytes with room to spare.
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

// `words` under "  --name VALUE", wrapped at the help's width.
std::string HelpLines(const std::string& head, const std::string& words)
{
    // A head too long for its column stands on a line of its own, as --port-filter's does.
    std::string text = "  " + head;
    // At least one space must part head and words. With the two leading spaces a head of 13
    // characters makes 15 and gets one space; a head of 14 makes 16 and sends the words to the
    // next line. The test also keeps the subtraction in the other branch from going below zero.
    text += text.size() + 1 > kHelpIndent ? "\n" + std::string(kHelpIndent, ' ')
                                          : std::string(kHelpIndent - text.size(), ' ');
    // Both branches above leave the text at this column, so counting starts here whatever the
    // head's length was.
    std::size_t column = kHelpIndent;
    bool first = true;
    for (std::size_t start = 0; start < words.size();) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos)
            end = words.size();
        const std::string word = words.substr(start, end - start);
        // The 1 is the space that would go before the word. At column 95 a word of 4 ends at 100
        // and stays, while one of 5 would reach 101 and wraps. The first word never wraps, since
        // that would leave an empty line, and a word longer than 84 columns is not split but runs
        // past the width.
        if (!first && column + 1 + word.size() > kHelpWidth) {
            text += "\n" + std::string(kHelpIndent, ' ');
            column = kHelpIndent;
        } else if (!first) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        first = false;
        // Steps over the space. After the last word end is words.size(), so start lands past it
        // and the loop ends.
        start = end + 1;
    }
    return text;
}

// Shared by --rate, --new-rate and --rate-hint; given.name makes the refusal name the one that was
// typed.
int RateIndexGiven(const TGivenOption& given)
{
    if (const auto index = RateIndexFromText(given.Last()))
        return *index;
    throw TCommandLineError(given.name + " '" + given.Last() + "': " + NotARate());
}

// Counts tries beyond the first, so 0 means a single read and 100 allows up to 101.
int RetriesGiven(const TGivenOption& given)
{
    // Text that is no whole number comes back empty and must be tested before the range. The range
    // is tested before the cast to int, so a huge number is refused and not cut down to some other
    // value.
    const auto number = WholeNumberFromText(given.Last());
    if (!number || *number < 0 || *number > kMostRetries)
        throw TCommandLineError(given.name + " '" + given.Last() + "': not a number of retries (0 to " +
                                std::to_string(kMostRetries) + ")");
    return static_cast<int>(*number);
}

// Yields the index stored in the command line, not the text typed; a channel that is not
// recognised is refused with the words of NotAChannel.
int ChannelIndexGiven(const TGivenOption& given)
{
    if (const auto index = ChannelIndexFromText(given.Last()))
        return *index;
    throw TCommandLineError(given.name + " '" + given.Last() + "': " + NotAChannel());
}

// Takes whole seconds and returns milliseconds: 5 becomes 5000 ms through chrono's own exact
// conversion. Zero is accepted.
std::chrono::milliseconds WaitGiven(const TGivenOption& given)
{
    const auto number = WholeNumberFromText(given.Last());
    if (!number || *number < 0 || *number > kMostWaitSeconds)
        throw TCommandLineError(given.name + " '" + given.Last() + "': not a number of seconds (0 to " +
                                std::to_string(kMostWaitSeconds) + ")");
    return std::chrono::seconds(*number);
}

// Checks only that there is some text; whether the path can be used is not tested here.
std::string NonEmptyPath(const TGivenOption& given)
{
    if (given.Last().empty())
        throw TCommandLineError(given.name + ": needs a value");
    return given.Last();
}

// "--port a,b" and "--port a --port b" say the same.
void AddPorts(const TGivenOption& given, std::vector<std::string>& ports)
{
    // Goes through all the values and not just the last, since each repeat of the option adds to
    // the ports. Names keep the order they were typed in, and a name given twice is kept twice.
    for (const std::string& list : given.values) {
        for (std::size_t start = 0;;) {
            const std::size_t comma = list.find(',', start);
            const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Refuses "", "a,,b", ",a" and "a,". For "a," the second round starts at list.size(),
            // where substr still gives an empty string instead of throwing.
            if (name.empty())
                throw TCommandLineError(given.name + " '" + list + "': an empty port name");
            ports.push_back(name);
            if (comma == std::string::npos)
                break;
            // For "a,b" the comma is at 1, so "a" is stored and the next round starts at 2, finds
            // no further comma, stores "b" and leaves the loop.
            start = comma + 1;
        }
    }
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to its rows stay
// valid and the platform's and filters' help texts are put together once. For --port, the test of
// presence is also met by a filter or --all-ports, so a command that requires ports accepts any of
// the three ways to name them.
const std::vector<TOptionRow>& OptionTable()
{
    using K = TOptionKind;
    using G = const TGivenOption&;
    using L = TCommandLine&;
    static const std::vector<TOptionRow> table = {
        {"--port", K::Values, PlatformUsage().portOption, [](G given, L line) { AddPorts(given, line.ports); },
         [](const TCommandLine& line) { return !line.ports.empty() || !line.portFilters.empty() || line.allPorts; }},
        {"--port-filter", K::Values,
         HelpLines("--port-filter KEY=VALUE",
                   "the listed ports that match: " + PortFilterKeysInWords() +
                       "; a key given twice takes either value, different keys must all match; not with --port; "
                       "matching no port is wrong usage"),
         [](G given, L line) {
             // Filters add up over repeats, as --port's names do; ParsePortFilter sees one
             // KEY=VALUE at a time.
             for (const std::string& filter : given.values)
                 line.portFilters.push_back(ParsePortFilter(filter));
         }},
        {"--all-ports", K::Flag,
         "  --all-ports   every listed port (read and scan; frames then go to whatever device is there)",
         [](G, L line) { line.allPorts = true; }},
        {"--wait-port", K::Value,
         "  --wait-port S wait up to S seconds for a port (or a filter's match) not listed yet, or\n"
         "                busy, trying every 100 ms; then it is port-failed",
         [](G given, L line) { line.waitPort = WaitGiven(given); }},
        {"--rate", K::Value, "  --rate R      the module's present serial rate: " + RatesInWords(TRateOrder::SlowestFirst),
         [](G given, L line) { line.rateIndex = RateIndexGiven(given); },
         [](const TCommandLine& line) { return line.rateIndex.has_value(); }},
        {"--new-rate", K::Value, "  --new-rate R  the rate to write (write only; default: --rate)",
         [](G given, L line) { line.newRateIndex = RateIndexGiven(given); },
         [](const TCommandLine& line) { return line.newRateIndex.has_value(); }},
        {"--channel", K::Value,
         "  --channel C   the channel to write, " + ChannelsInWords() + " (" + BandInWords() + ")",
         [](G given, L line) { line.channelIndex = ChannelIndexGiven(given); },
         [](const TCommandLine& line) { return line.channelIndex.has_value(); }},
        {"--rate-hint", K::Value, "  --rate-hint R the rate a scan tries first, then the others fastest first",
         [](G given, L line) { line.rateHint = RateIndexGiven(given); }},
        {"--verify", K::Flag, "  --verify      after a write, read the channel back and compare",
         [](G, L line) { line.verify = true; }},
        {"--retries", K::Value,
         "  --retries N   make a read again, up to N more times (0 to " + std::to_string(kMostRetries) +
             ", default 0), when nothing,\n"
             "                too little or a frequency outside the band came: read, each rate of a\n"
             "                scan, a write's verification; a write is made again only by apply,\n"
             "                after a read shows the module does not hold what was asked",
         [](G given, L line) { line.retries = RetriesGiven(given); }},
        {"--plan", K::Value, "  --plan FILE   the plan apply follows (CSV, as apply says)",
         [](G given, L line) {
             // An empty plan must be refused here, because the row's test of presence takes an
             // empty string to mean that no plan was given.
             if (given.Last().empty())
                 throw TCommandLineError(given.name + " '': names no file");
             line.plan = given.Last();
         },
         [](const TCommandLine& line) { return !line.plan.empty(); }},
        {"--check", K::Flag, "  --check       apply only reads and checks the plan and tells its rows: nothing is opened",
         [](G, L line) { line.check = true; }},
        {"--json", K::Flag, "  --json        one JSON object per port and line, in the order the ports were given",
         [](G, L line) { line.json = true; }},
        {"--trace", K::Flag, "  --trace       every frame sent and chunk received, with milliseconds and hex, on stderr",
         [](G, L line) { line.trace = true; }},
        {"--log-dir", K::Value,
         "  --log-dir DIR a file per port and run in DIR (made if missing), named\n"
         "                <port>-<UTC start as yyyymmddTHHMMSSZ>-<process id>.log, each character of the\n"
         "                port outside A-Z a-z 0-9 . _ - made _, holding the port's trace and outcome line",
         [](G given, L line) { line.logDir = NonEmptyPath(given); }},
        {"--journal", K::Value,
         "  --journal F   appends each port's JSON line to F as the port ends, flushed to the disk\n"
         "                line by line, with its time (UTC), the run, the version and the adapter's\n"
         "                serial number and location",
         [](G given, L line) { line.journal = NonEmptyPath(given); }},
        // The program's own, before any command: CLI11 answers --help, the parser --version.
        {"--help", K::Flag, "  --help        this text", [](G, L) {}},
        {"--version", K::Flag, "  --version     the program's version", [](G, L) {}},
    };
    return table;
}
