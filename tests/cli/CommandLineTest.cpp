/*
 * Feeds argument lists to the parser together with the program's own command table, and checks
 * either the refusal or the parsed line. Refusals are table-driven: one parameterized body runs
 * once for each entry and looks at the text of the thrown error. Accepted lines are checked field
 * by field in the plain tests below. No command's job is run here, so port names such as P need
 * not exist.
 */
#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TBadArguments {
    std::vector<std::string> arguments;
    // Matched as a substring, so an entry can pin option and value together, quotes included, or
    // just the option where the rest of the wording is left free.
    std::string named;  // what the one-line message must name
};

class BadArguments : public ::testing::TestWithParam<TBadArguments> {};

// A new refusal needs only a new entry in the list below, not a new test body.
TEST_P(BadArguments, AreRefusedInOneLineNamingTheArgument)
{
    try {
        ParseCommandLine(CommandTable(), GetParam().arguments);
        // Reached only when the parser returned normally. An exception of another type is not
        // caught here, and GoogleTest then reports the test as failed.
        FAIL() << "accepted";
    } catch (const TCommandLineError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(GetParam().named), std::string::npos) << message;
        // Even a line break at the very end fails this, so whoever prints the message has to add
        // its own.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// Numbers are tried on both sides of their range: channel 0 and channel 99, where 81 is accepted
// below. 4294968496 would become the valid rate 1200 if it were cut to 32 bits, so it shows that
// the whole number is compared.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "99"}, "--channel '99'"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "0"}, "--channel '0'"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "4x"}, "--channel '4x'"},
        TBadArguments{{"read", "--port", "P", "--rate", "1300"}, "--rate '1300'"},
        TBadArguments{{"read", "--port", "P", "--rate=1201"}, "--rate '1201'"},
        TBadArguments{{"read", "--port", "P", "--rate", "4294968496"}, "--rate '4294968496'"},  // 2^32 + 1200
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "5", "--new-rate", "110"},
                      "--new-rate '110'"},
        TBadArguments{{"read", "--port", "P", "--rate", "1200", "--bogus"}, "'--bogus'"},
        TBadArguments{{"read", "--port", "P", "-x", "--rate", "1200"}, "'-x'"},
        TBadArguments{{"scan", "--port", "P", "--rate", "1200"}, "--rate: not an option of scan"},
        TBadArguments{{"read", "--port", "P", "--rate", "1200", "--verify"}, "--verify: not an option of read"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "5", "--verify=yes"}, "--verify"},
        TBadArguments{{"read", "--port", "P"}, "--rate"},
        TBadArguments{{"read", "--rate", "1200"}, "--port"},
        TBadArguments{{"read", "--rate", "1200", "--port"}, "--port: needs a value"},
        TBadArguments{{"read", "--port", "a,,b", "--rate", "1200"}, "--port 'a,,b'"},
        TBadArguments{{"read", "--port", "COM1", "--port", "/dev/ttyS0", "--rate", "1200"}, "--port '/dev/ttyS0'"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200"}, "--channel"},
        TBadArguments{{"frobnicate"}, "'frobnicate'"},
        TBadArguments{{"--json", "read"}, "'--json'"},
        TBadArguments{{"--version", "read"}, "'read'"},
        TBadArguments{{}, "no command"},
        // Where CLI11 alone would take the next arguments as the value, or end the options: an
        // empty "--opt=" of every option.
        TBadArguments{{"read", "--port=", "--rate", "1200"}, "--port ''"},
        TBadArguments{{"read", "--port", "P", "--rate=", "--json"}, "--rate ''"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "5", "--new-rate=", "--verify"},
                      "--new-rate ''"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel=", "--verify"}, "--channel ''"},
        TBadArguments{{"write", "--port", "P", "--rate", "1200", "--channel", "5", "--verify="}, "'--verify='"},
        TBadArguments{{"read", "--port", "P", "--rate", "1200", "--json="}, "'--json='"},
        TBadArguments{{"read", "--port", "P", "--rate", "1200", "--trace="}, "'--trace='"},
        TBadArguments{{"--version="}, "'--version='"},
        TBadArguments{{"ports", "--sysfs-root=", "--by-id-dir"}, "--by-id-dir: needs a value"},
        TBadArguments{{"ports", "--by-id-dir=", "--bogus"}, "'--bogus'"},
        TBadArguments{{"apply", "--plan=", "--check"}, "--plan ''"},
        TBadArguments{{"apply", "--plan", "rack.csv", "--check="}, "'--check='"},
        TBadArguments{{"apply", "--check"}, "--plan: apply needs a plan"},
        TBadArguments{{"apply", "--plan", "rack.csv", "--port", "P"}, "--port: not an option of apply"},
        TBadArguments{{"read", "--port", "P", "--rate", "1200", "--check"}, "--check: not an option of read"},
        TBadArguments{{"read", "--port", "P", "--rate", "1200", "--", "--json"}, "'--'"}));

TEST(CommandLine, TakesPortsRepeatedAndAsListsInTheirOrder)
{
    // Both spellings, "--port X" and "--port=X", are mixed on purpose. The comma list gives two
    // ports and the repeated option appends a third, so the order typed is the order kept.
    const TCommandLine line =
        ParseCommandLine(CommandTable(), {"write", "--port", "ttyUSB1,ttyUSB0", "--port=/dev/pts/7", "--rate=4800", "--channel",
                          "81", "--new-rate", "1200", "--verify", "--json", "--trace"});
    EXPECT_EQ(line.command, "write");
    EXPECT_EQ(line.ports, (std::vector<std::string>{"ttyUSB1", "ttyUSB0", "/dev/pts/7"}));
    // Indexes count from zero: 4800 is the third rate after 1200 and 2400, hence 2, and channel 81
    // becomes 80.
    EXPECT_EQ(line.rateIndex, 2);
    EXPECT_EQ(line.newRateIndex, 0);
    EXPECT_EQ(line.channelIndex, 80);
    EXPECT_TRUE(line.verify);
    EXPECT_TRUE(line.json);
    EXPECT_TRUE(line.trace);
}

TEST(CommandLine, HelpWinsOverEverythingElse)
{
    // This line has a bad channel and lacks both port and rate, each refused in the table above,
    // yet it must return without throwing.
    EXPECT_EQ(ParseCommandLine(CommandTable(), {"write", "--channel", "99", "--help"}).asked, TAsked::Help);
    EXPECT_EQ(ParseCommandLine(CommandTable(), {"--version"}).asked, TAsked::Version);
    EXPECT_EQ(ParseCommandLine(CommandTable(), {"ports", "--json"}).command, "ports");
}

}  // namespace
