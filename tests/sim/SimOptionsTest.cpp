/*
 * Passes argument lists to ParseSimOptions and checks both outcomes. An accepted list is judged by
 * a function that looks at the returned settings, a refused one by a piece of the TUsageError
 * message. The lists hold only the arguments, without a program name in front.
 */
#include <gtest/gtest.h>

#include <functional>

#include "sim/SimOptions.h"

namespace {

using Fault = TSimulatedModule::Fault;
using Args = std::vector<std::string>;

struct GoodCase {
    const char* name;
    Args args;
    // A function per case lets it look at just the settings its options touch, whatever their
    // types.
    std::function<void(const TSimOptions&)> check;
};

class GoodCommandLines : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLines, GiveTheSettings)
{
    GetParam().check(ParseSimOptions(GetParam().args));
}

// Both spellings of a value are covered, "--serial-rate=9600" and "--paired-rate 19200". A channel
// is turned into a frequency: 1 gives 414000000 Hz and 81 gives 454000000 Hz, 80 steps over
// 40000000 Hz, which fits 500000 Hz a channel. Parsing stops at --help, so the unknown option
// behind it raises no error.
INSTANTIATE_TEST_SUITE_P(Sim, GoodCommandLines,
    testing::Values(
        GoodCase{"Defaults", {},
            [](const TSimOptions& o) {
                // With no arguments the module's own defaults must come through, along with no
                // fault and no help request.
                EXPECT_EQ(o.config.frequency, 433000000u);
                EXPECT_EQ(o.config.serialRate, 1200u);
                EXPECT_EQ(o.config.pairedRate, 9600u);
                EXPECT_TRUE(o.config.requireMatchingSpeed);
                EXPECT_FALSE(o.config.emulateWireTime);
                EXPECT_EQ(o.fault, Fault::None);
                EXPECT_FALSE(o.help);
            }},
        GoodCase{"Module", {"--frequency", "414000000", "--serial-rate=9600", "--paired-rate", "19200"},
            [](const TSimOptions& o) {
                EXPECT_EQ(o.config.frequency, 414000000u);
                EXPECT_EQ(o.config.serialRate, 9600u);
                EXPECT_EQ(o.config.pairedRate, 19200u);
            }},
        GoodCase{"FirstChannel", {"--channel", "1"},
            [](const TSimOptions& o) { EXPECT_EQ(o.config.frequency, 414000000u); }},
        GoodCase{"LastChannel", {"--channel=81"},
            [](const TSimOptions& o) { EXPECT_EQ(o.config.frequency, 454000000u); }},
        GoodCase{"Line", {"--wire-time", "--any-speed", "--link", "/tmp/mt"},
            [](const TSimOptions& o) {
                // These two flags work in opposite directions: --wire-time turns on a setting that
                // is off by default, --any-speed turns off one that is on.
                EXPECT_TRUE(o.config.emulateWireTime);
                EXPECT_FALSE(o.config.requireMatchingSpeed);
                EXPECT_EQ(o.config.linkPath, "/tmp/mt");
            }},
        GoodCase{"Silent", {"--silent"}, [](const TSimOptions& o) { EXPECT_EQ(o.fault, Fault::Silent); }},
        GoodCase{"Short", {"--short", "3"},
            [](const TSimOptions& o) {
                EXPECT_EQ(o.fault, Fault::ShortReply);
                // An option with a value selects the fault and stores its parameter in one go, so
                // both are checked.
                EXPECT_EQ(o.shortLength, 3);
            }},
        GoodCase{"Late", {"--late", "1500"},
            [](const TSimOptions& o) {
                EXPECT_EQ(o.fault, Fault::LateReply);
                EXPECT_EQ(o.lateDelay, std::chrono::milliseconds(1500));
            }},
        GoodCase{"Extra", {"--extra", "0d:0A ff"},
            [](const TSimOptions& o) {
                EXPECT_EQ(o.fault, Fault::ExtraBytes);
                // Hex digits may be in either case, and a colon or a space may separate the bytes:
                // "0d:0A ff" gives three.
                EXPECT_EQ(o.extraBytes, (std::vector<std::uint8_t>{0x0D, 0x0A, 0xFF}));
            }},
        GoodCase{"WrongAck", {"--wrong-ack"}, [](const TSimOptions& o) { EXPECT_EQ(o.fault, Fault::WrongAck); }},
        GoodCase{"WrongRateAck", {"--wrong-rate-ack"},
            [](const TSimOptions& o) { EXPECT_EQ(o.fault, Fault::WrongRateAck); }},
        GoodCase{"Garbage", {"--garbage", "8:250"},
            [](const TSimOptions& o) {
                EXPECT_EQ(o.fault, Fault::GarbageWhileIdle);
                // The value is split at the colon: 8 bytes in each burst, 250 ms between bursts.
                EXPECT_EQ(o.garbageBytes, 8);
                EXPECT_EQ(o.garbageInterval, std::chrono::milliseconds(250));
            }},
        GoodCase{"HangUp", {"--hang-up-on-frame"},
            [](const TSimOptions& o) { EXPECT_EQ(o.fault, Fault::HangUpOnFrame); }},
        GoodCase{"HelpWinsOverWhatFollows", {"--help", "--bogus"},
            [](const TSimOptions& o) { EXPECT_TRUE(o.help); }}),
    [](const testing::TestParamInfo<GoodCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Args args;
    // Matched as a substring, so the rest of the wording is free to change.
    const char* says;  // part of the message
};

class BadCommandLines : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLines, AreRefusedWithAClearMessage)
{
    // Caught by hand because the message matters too. FAIL records the failure and returns without
    // throwing, so it cannot land in the handler; an exception of another type passes through and
    // fails the test.
    try {
        ParseSimOptions(GetParam().args);
        FAIL() << "accepted";
    } catch (const TUsageError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().says), std::string::npos) << error.what();
    }
}

// Numbers sit just past their limits: channels 0 and 82 around 1 to 81, and 4294967296, one more
// than 32 bits hold. "0D0" has an odd digit left over that makes no byte. Two faults clash because
// the options hold a single fault, and --channel after --frequency is refused because both set the
// frequency.
INSTANTIATE_TEST_SUITE_P(Sim, BadCommandLines,
    testing::Values(
        BadCase{"UnknownOption", {"--bogus"}, "unknown option --bogus"},
        BadCase{"StrayArgument", {"1200"}, "unexpected argument '1200'"},
        BadCase{"MissingValue", {"--link"}, "--link: needs a value"},
        BadCase{"ValueOnAFlag", {"--silent=yes"}, "--silent takes no value"},
        BadCase{"ChannelZero", {"--channel", "0"}, "from 1 to 81"},
        BadCase{"ChannelTooHigh", {"--channel", "82"}, "from 1 to 81"},
        BadCase{"FrequencyNotANumber", {"--frequency", "433MHz"}, "'433MHz' is not a whole number"},
        BadCase{"FrequencyTooLarge", {"--frequency", "4294967296"}, "from 0 to 4294967295"},
        BadCase{"NegativeShort", {"--short", "-1"}, "--short: '-1'"},
        BadCase{"SerialRateZero", {"--serial-rate", "0"}, "--serial-rate: '0'"},
        BadCase{"OddHex", {"--extra", "0D0"}, "hex bytes"},
        BadCase{"NotHex", {"--extra", "zz"}, "hex bytes"},
        BadCase{"GarbageWithoutInterval", {"--garbage", "8"}, "BYTES:MS"},
        BadCase{"GarbageZeroInterval", {"--garbage", "8:0"}, "--garbage MS"},
        BadCase{"EmptyLink", {"--link="}, "needs a path"},
        BadCase{"TwoFaults", {"--silent", "--wrong-ack"}, "one fault at a time"},
        BadCase{"FrequencyTwice", {"--frequency", "414000000", "--channel", "2"}, "give the frequency once"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
