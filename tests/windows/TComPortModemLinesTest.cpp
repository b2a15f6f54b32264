#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "serial/EComPort.h"
#include "tests/windows/ComPortFakeFixture.h"

// The modem lines of an open port over the fake: read at each line event until that read has
// failed three times alike, then left alone until the port is opened again.
namespace {

struct TModemLinesCase {
    const char* name;
    std::vector<DWORD> codes;  // what the read at each line event meets, in turn; 0: it succeeds
    std::vector<bool> read;    // whether the status was read at that event
};

void PrintTo(const TModemLinesCase& c, std::ostream* os) { *os << c.name; }

class TComPortModemLines : public TComPortFakeOpen, public testing::WithParamInterface<TModemLinesCase> {};

TEST_P(TComPortModemLines, ReadUntilThreeFailuresAlikeThenAgainAfterTheNextOpen)
{
    const TModemLinesCase& c = GetParam();
    ASSERT_EQ(c.codes.size(), c.read.size());
    for (std::size_t event = 0; event < c.codes.size(); ++event) {
        if (c.codes[event] != 0)
            api.FailOnce("GetCommModemStatus", c.codes[event]);
        const long before = Count("GetCommModemStatus");
        handOffFailure.reset();
        api.Arrive(EV_CTS);
        ASSERT_TRUE(ServeHandOffs()) << "event " << event;
        EXPECT_EQ(Count("GetCommModemStatus") > before, c.read[event]) << "event " << event;
        EXPECT_EQ(handOffFailure.has_value(), c.read[event] && c.codes[event] != 0) << "event " << event;
        api.Heal();
    }
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.EventThreadRunning());

    port.Close();
    api.FailOnce("GetCommModemStatus", ERROR_INVALID_PARAMETER);
    EXPECT_THROW(port.Open(), EComPort) << "the next open reads the lines again";
    EXPECT_TRUE(port.Connected());
}

constexpr DWORD kRefused = ERROR_INVALID_PARAMETER;
constexpr DWORD kNotSupported = ERROR_NOT_SUPPORTED;

INSTANTIATE_TEST_SUITE_P(
    Failures, TComPortModemLines,
    testing::Values(
        TModemLinesCase{"ThreeAlikeEndTheReads", {kRefused, kRefused, kRefused, kRefused, kRefused},
                        {true, true, true, false, false}},
        TModemLinesCase{"ASuccessBetweenThemDoesNotStartAgain", {kRefused, 0, kRefused, kRefused, kRefused},
                        {true, true, true, true, false}},
        TModemLinesCase{"AnotherCodeStartsTheCountAgain",
                        {kRefused, kRefused, kNotSupported, kRefused, kRefused, kRefused, kRefused},
                        {true, true, true, true, true, true, false}},
        TModemLinesCase{"SuccessesGoOnForEver", {0, 0, 0, 0, 0}, {true, true, true, true, true}}),
    [](const testing::TestParamInfo<TModemLinesCase>& info) { return std::string(info.param.name); });

}  // namespace
