/*
 * Turns the command line into TSimOptions through a table that maps each option name to whether it
 * takes a value and to a handler that checks and stores it. ParseSimOptions splits off the value,
 * looks up the name, rejects conflicting options and only then runs the handler. Anything it
 * cannot accept ends in a TUsageError, so a returned result has passed every check. Options left
 * out keep the defaults of TSimOptions.
 */
#include "sim/SimOptions.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <optional>

#include "protocol/ChannelPlan.h"

namespace {

using Fault = TSimulatedModule::Fault;

// A whole decimal number from `low` to `high`; nothing before or after it.
std::uint64_t Number(const std::string& option, const std::string& text, std::uint64_t low, std::uint64_t high)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no leading blanks and takes no plus sign, and for an unsigned type no minus
    // sign either. The stop test rejects trailing text, so "12x" fails although 12 was read, and a
    // value too big for 64 bits fails through the error code.
    if (text.empty() || error != std::errc{} || stop != end || value < low || value > high)
        throw TUsageError(option + ": '" + text + "' is not a whole number from " + std::to_string(low) + " to "
            + std::to_string(high));
    return value;
}

std::vector<std::uint8_t> HexBytes(const std::string& option, const std::string& text)
{
    // Blanks and colons are dropped wherever they stand, so "0D0A", "0d:0a" and "0D 0A" all give
    // the bytes 13 and 10.
    std::string digits;
    for (const char c : text)
        if (c != ' ' && c != ':')
            digits += c;
    const auto fail = [&] {
        return TUsageError(option + ": '" + text + "' is not a series of hex bytes (e.g. 0D0A or 0d:0a)");
    };
    // An odd count would leave the last byte with one digit, and text made only of separators
    // holds no bytes at all.
    if (digits.empty() || digits.size() % 2 != 0)
        throw fail();
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        std::uint8_t byte = 0;
        const char* first = digits.data() + i;
        const auto [stop, error] = std::from_chars(first, first + 2, byte, 16);
        // Both digits must be used: "1G" reads 1 without an error but stops after one character,
        // and "0x" fails the same way.
        if (error != std::errc{} || stop != first + 2)
            throw fail();
        bytes.push_back(byte);
    }
    return bytes;
}

struct TOptionSpec {
    bool takesValue;
    // The option's name is passed in so that a handler's error message can quote it.
    std::function<void(TSimOptions&, const std::string& option, const std::string& value)> apply;
};

constexpr std::uint64_t kMaxU32 = 0xFFFFFFFFu;

// Built on the first call and shared by later ones. A new option needs an entry here, and its name
// in IsFaultOption if it selects a fault.
const std::map<std::string, TOptionSpec>& OptionSpecs()
{
    static const std::map<std::string, TOptionSpec> specs = {
        {"--frequency", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             o.config.frequency = static_cast<std::uint32_t>(Number(n, v, 0, kMaxU32));
         }}},
        {"--channel", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             // Users count channels from 1, the channel plan from 0: channel 39 becomes index 38,
             // which is 433000000 Hz by the formula in the usage text.
             o.config.frequency = FrequencyFromChannelIndex(static_cast<int>(Number(n, v, 1, kChannelCount)) - 1);
         }}},
        {"--serial-rate", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             // Zero is refused here because the module's constructor throws on a serial rate of 0;
             // the paired rate has no such limit.
             o.config.serialRate = static_cast<std::uint32_t>(Number(n, v, 1, kMaxU32));
         }}},
        {"--paired-rate", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             o.config.pairedRate = static_cast<std::uint32_t>(Number(n, v, 0, kMaxU32));
         }}},
        {"--wire-time", {false, [](TSimOptions& o, const std::string&, const std::string&) {
             o.config.emulateWireTime = true;
         }}},
        {"--any-speed", {false, [](TSimOptions& o, const std::string&, const std::string&) {
             o.config.requireMatchingSpeed = false;
         }}},
        {"--link", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             // Reached with "--link=", where a value is present but empty. An empty linkPath means
             // no link is made, so the option would be silently ignored.
             if (v.empty())
                 throw TUsageError(n + ": needs a path");
             o.config.linkPath = v;
         }}},
        {"--silent", {false, [](TSimOptions& o, const std::string&, const std::string&) {
             o.fault = Fault::Silent;
         }}},
        {"--short", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             o.fault = Fault::ShortReply;
             // 16 is the length of the configuration reply, the longest regular answer; 0 sends
             // nothing.
             o.shortLength = static_cast<int>(Number(n, v, 0, 16));
         }}},
        {"--late", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             o.fault = Fault::LateReply;
             o.lateDelay = std::chrono::milliseconds(Number(n, v, 0, 600000));
         }}},
        {"--extra", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             o.fault = Fault::ExtraBytes;
             o.extraBytes = HexBytes(n, v);
         }}},
        {"--wrong-ack", {false, [](TSimOptions& o, const std::string&, const std::string&) {
             o.fault = Fault::WrongAck;
         }}},
        {"--wrong-rate-ack", {false, [](TSimOptions& o, const std::string&, const std::string&) {
             o.fault = Fault::WrongRateAck;
         }}},
        {"--garbage", {true, [](TSimOptions& o, const std::string& n, const std::string& v) {
             const auto colon = v.find(':');
             // Only the first colon splits the value: "8:250" means 8 bytes every 250 ms, while
             // "8:2:5" leaves "2:5" for the interval, which Number rejects.
             if (colon == std::string::npos)
                 throw TUsageError(n + ": '" + v + "' is not BYTES:MS (e.g. 8:250)");
             o.fault = Fault::GarbageWhileIdle;
             // The suffix on the option name makes the message say which half is wrong. The lower
             // bounds of 1 keep out empty bursts and a zero interval.
             o.garbageBytes = static_cast<int>(Number(n + " BYTES", v.substr(0, colon), 1, 4096));
             o.garbageInterval = std::chrono::milliseconds(Number(n + " MS", v.substr(colon + 1), 1, 3600000));
         }}},
        {"--hang-up-on-frame", {false, [](TSimOptions& o, const std::string&, const std::string&) {
             o.fault = Fault::HangUpOnFrame;
         }}},
    };
    return specs;
}

bool IsFaultOption(const std::string& name)
{
    // Must list every option whose handler sets the fault. One missing here could be combined with
    // another fault, and the later one would quietly win.
    return name == "--silent" || name == "--short" || name == "--late" || name == "--extra" || name == "--wrong-ack"
        || name == "--wrong-rate-ack" || name == "--garbage" || name == "--hang-up-on-frame";
}

}  // namespace

TSimOptions ParseSimOptions(const std::vector<std::string>& arguments)
{
    TSimOptions options;
    // These remember which option set the fault or the frequency, so that a conflict message can
    // name both.
    std::optional<std::string> faultOption;
    std::optional<std::string> frequencyOption;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Splits at the first equals sign, so "--link=a=b" gives the path "a=b". Arguments without
        // a leading "--" are left whole.
        if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "--help" || name == "-h") {
            // Returns at once, so later arguments go unchecked; an error in an earlier one has
            // already been thrown.
            options.help = true;
            return options;
        }
        const auto spec = OptionSpecs().find(name);
        if (spec == OptionSpecs().end())
            throw TUsageError(name.rfind("-", 0) == 0 ? "unknown option " + name : "unexpected argument '" + name + "'");
        if (spec->second.takesValue && !value) {
            if (i + 1 >= arguments.size())
                throw TUsageError(name + ": needs a value");
            // Takes the next argument as it stands, even one that begins with a dash, and steps
            // past it so that the loop does not read it as an option.
            value = arguments[++i];
        } else if (!spec->second.takesValue && value) {
            throw TUsageError(name + " takes no value");
        }
        if (IsFaultOption(name)) {
            // Repeating the same fault option is allowed, and its last value counts: "--short 3
            // --short 5" sends 5 bytes.
            if (faultOption && *faultOption != name)
                throw TUsageError(*faultOption + " and " + name + ": one fault at a time");
            faultOption = name;
        }
        if (name == "--frequency" || name == "--channel") {
            // Both options write the same field, so giving both would let their order decide.
            // Repeating one of them is accepted.
            if (frequencyOption && *frequencyOption != name)
                throw TUsageError(*frequencyOption + " and " + name + ": give the frequency once");
            frequencyOption = name;
        }
        // Handlers of options without a value receive an empty string and ignore it.
        spec->second.apply(options, name, value.value_or(std::string()));
    }
    return options;
}

std::string SimUsage(const std::string& program)
{
    // The raw string prints "NO\r\n" with visible backslashes. Ranges and defaults are written out
    // by hand here and must be kept in step with the table and the configuration.
    return "Usage: " + program + R"( [OPTION]...
Acts as a Kovrel MT-307c radio module on a pseudo-terminal. Prints the device to use as
the tool's port on the first line of its output, then one line for each frame heard.
Ends on Ctrl+C (SIGINT) or SIGTERM.

The module:
  --frequency HZ       radio frequency it holds (default 433000000)
  --channel N          the same as a channel number, 1 to 81 (channel N is
                       414000000 + 500000 * (N - 1) Hz)
  --serial-rate BPS    its serial rate (default 1200); it answers only a tool
                       whose line runs at this speed
  --paired-rate BPS    its paired rate (default 9600)

The line:
  --wire-time          take 10 bit times per byte, as on a real line
  --any-speed          answer at whatever line speed the tool has set
  --link PATH          also make PATH a symbolic link to the device, and print
                       PATH instead (kept when the device is re-created)

Faults (one at a time):
  --silent             hear every frame, answer nothing
  --short N            send only the first N bytes of each answer (0 to 16)
  --late MS            answer MS milliseconds late
  --extra HEX          append these bytes to each answer (e.g. 0D0A)
  --wrong-ack          acknowledge writes with "NO\r\n" and ignore them
  --wrong-rate-ack     take the channel and the paired rate, but answer the
                       serial rate with "NO\r\n" and keep the old one
  --garbage BYTES:MS   while idle, send BYTES random bytes every MS milliseconds
  --hang-up-on-frame   hang up the line when the next frame is heard, then
                       offer a new device a second later

  --help               show this text and exit
Values may also be given as --option=value. Exit status: 0 after a signal,
1 when the pseudo-terminal cannot be set up, 2 on a bad command line.
)";
}
