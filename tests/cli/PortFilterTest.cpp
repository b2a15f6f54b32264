// The rules a filter picks ports by, and how outside text is shown on a terminal: pure
// functions, one table each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/PortFilter.h"
#include "cli/TerminalText.h"

namespace {

struct TWildcardCase {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(WildcardMatches, StarsAndQuestionMarksOverWholeText)
{
    const std::vector<TWildcardCase> cases = {
        {"1-1.2:1.0", "1-1.2:1.0", true},
        {"1-1.2:1.0", "1-1.2:1.0.1", false},  // the whole text, not a prefix
        {"1-1.*", "1-1.2:1.0", true},
        {"1-1.*", "1-1.", true},               // a star stands for nothing too
        {"1-1.*", "1-2.2:1.0", false},
        {"*:1.0", "3-4.1:1.0", true},
        {"*:1.0", "3-4.1:1.0.2", false},
        {"1-?.2:1.0", "1-4.2:1.0", true},
        {"1-?.2:1.0", "1-.2:1.0", false},      // a question mark is exactly one byte
        {"*", "", true},
        {"?", "", false},
        {"", "", true},
        {"", "x", false},
        {"a*b*c", "aXbYbZc", true},            // a star gives back what the rest needs
        {"a*b*c", "aXbYbZ", false},
        {"**a", "a", true},
        {"USB(2)*", "usb(2)#USB(1)", false},   // letter case counts
        {"PCIROOT(0)#*#USB(2)", "PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)", true},
        {"a*", "a*", true},
        {"a", "*", false},
        {"\\*", "*", false},                   // no escapes: a backslash is a byte
    };
    for (const auto& [pattern, text, matches] : cases)
        EXPECT_EQ(WildcardMatches(pattern, text), matches) << "'" << pattern << "' over '" << text << "'";
}

TEST(WildcardMatches, ManyStarsOverALongTextEndPromptly)
{
    // A backtracking matcher would take exponential time here.
    EXPECT_FALSE(WildcardMatches("*a*a*a*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

TEST(ParsePortFilter, KeysValuesAndRefusals)
{
    struct TCase {
        std::string given;
        std::string key;
        std::string value;
    };
    const std::vector<TCase> taken = {
        {"vid=0403", "vid", "0403"},
        {"vid=0x1A86", "vid", "1a86"},
        {"VID=0X1a86", "vid", "1a86"},
        {"pid=6001", "pid", "6001"},
        {"serial=A50285BI", "serial", "A50285BI"},
        {"serial=a=b", "serial", "a=b"},  // only the first '=' splits
        {"name=ft232", "name", "ft232"},
        {"location=1-1.*", "location", "1-1.*"},
    };
    for (const auto& [given, key, value] : taken) {
        const TPortFilter filter = ParsePortFilter(given);
        EXPECT_EQ(filter.key, key) << given;
        EXPECT_EQ(filter.value, value) << given;
    }
    for (const char* refused : {"vid", "vid=", "vid=403", "vid=04030", "vid=0x", "vid=04g3", "pid=+403", "colour=red",
                                "=0403", "serial="}) {
        EXPECT_THROW(ParsePortFilter(refused), TCommandLineError) << refused;
    }
}

// The help, the parser and the matcher read one table of keys: each key the table has is taken,
// explained in the help, and named among the known keys when a key is refused.
TEST(PortFilterKeys, EveryKeyIsTakenExplainedAndListed)
{
    // The help's lines joined, so that wrapping does not count.
    std::string help;
    for (const char c : UsageText(CommandTable())) {
        const char spaced = c == '\n' ? ' ' : c;
        if (spaced != ' ' || help.empty() || help.back() != ' ')
            help += spaced;
    }
    std::string refusal;
    try {
        ParsePortFilter("colour=red");
    } catch (const TCommandLineError& error) {
        refusal = error.what();
    }
    ASSERT_FALSE(PortFilterKeys().empty());
    for (const std::string& key : PortFilterKeys()) {
        EXPECT_EQ(ParsePortFilter(key + "=0403").key, key);
        EXPECT_NE(PortFilterKeysInWords().find(key + "="), std::string::npos) << key;
        EXPECT_NE(refusal.find(key), std::string::npos) << refusal;
    }
    EXPECT_NE(help.find("--port-filter KEY=VALUE the listed ports that match: " + PortFilterKeysInWords() + ";"),
              std::string::npos)
        << help;
}

TEST(PortPasses, SameKeyEitherValueOtherKeysAll)
{
    TPortDescription ftdi;
    ftdi.vendorId = "0403";
    ftdi.productId = "6001";
    ftdi.serial = "A50285BI";
    ftdi.description = "FT232R USB UART (FTDI)";
    ftdi.location = "1-1.2:1.0";
    TPortDescription builtIn;  // no USB details at all

    const auto passes = [](std::vector<std::string> given, const TPortDescription& port) {
        std::vector<TPortFilter> filters;
        for (const std::string& text : given)
            filters.push_back(ParsePortFilter(text));
        return PortPasses(filters, port);
    };
    struct TCase {
        std::vector<std::string> filters;
        bool ftdiPasses;
    };
    const std::vector<TCase> cases = {
        {{}, true},
        {{"vid=0x0403"}, true},
        {{"vid=1a86"}, false},
        {{"vid=1a86", "vid=0403"}, true},                  // the same key: either value
        {{"vid=0403", "pid=7523"}, false},                 // different keys: all of them
        {{"vid=0403", "pid=6001", "serial=A50285BI"}, true},
        {{"serial=a50285bi"}, false},                      // a serial number exactly
        {{"serial=A5028"}, false},
        {{"name=usb uart"}, true},                         // a part of the description, any case
        {{"name=CH340"}, false},
        {{"location=1-1.*"}, true},
        {{"location=1-1"}, false},
        {{"location=2-*", "location=1-*", "name=ftdi"}, true},
    };
    for (const auto& [filters, ftdiPasses] : cases) {
        EXPECT_EQ(passes(filters, ftdi), ftdiPasses) << ::testing::PrintToString(filters);
        // A port that tells nothing passes no filter, not even "*" or an empty-looking one.
        if (!filters.empty()) {
            EXPECT_FALSE(passes(filters, builtIn)) << ::testing::PrintToString(filters);
        }
    }
    EXPECT_FALSE(passes({"location=*"}, builtIn));
    EXPECT_FALSE(passes({"name=u"}, builtIn));
}

TEST(TerminalText, EscapesWhatCouldControlOrReorderTheTerminal)
{
    struct TCase {
        const char* name;
        std::string text;
        std::string shown;
    };
    const std::vector<TCase> cases = {
        {"Plain", "ttyUSB0", "ttyUSB0"},
        {"Utf8Kept", "Z\xc5\xbc\xc3\xb3\xc5\x82w \xe2\x80\x94 COM5", "Z\xc5\xbc\xc3\xb3\xc5\x82w \xe2\x80\x94 COM5"},
        {"Escape", "\x1b[31mred", "\\x1b[31mred"},
        {"BellAndNewline", "a\x07\nb\r", "a\\x07\\x0ab\\x0d"},
        {"Tab", "a\tb", "a\\x09b"},
        {"Delete", "a\x7f", "a\\x7f"},
        {"C1CsiAsUtf8", "\xc2\x9b" "31m", "\\u009b31m"},
        {"C1FirstAndLast", "\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},  // U+00A0 is no control
        {"RawC1Byte", "\x9b" "31m", "\\x9b31m"},
        {"Overrides", "\xe2\x80\xaa\xe2\x80\xae" "x", "\\u202a\\u202ex"},
        {"Isolates", "\xe2\x81\xa6\xe2\x81\xa9", "\\u2066\\u2069"},
        {"Separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
        {"NeighboursKept", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"NotUtf8", "A\xff\xfe" "B", "A\\xff\\xfeB"},
        {"Truncated", "x\xe2\x80", "x\\xe2\\x80"},
        {"Overlong", "\xc0\x9b", "\\xc0\\x9b"},
        {"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"Nul", std::string("a\0b", 3), "a\\x00b"},
        {"FourBytes", "\xf0\x9f\x93\xbb", "\xf0\x9f\x93\xbb"},
    };
    for (const auto& [name, text, shown] : cases)
        EXPECT_EQ(TerminalText(text), shown) << name;
}

}  // namespace
