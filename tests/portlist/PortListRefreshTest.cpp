#include "serial/PortListRefresh.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The rules both editions' selectors follow when their list opens. The names are COMn, which
// name the same device on either platform in any letter case.
namespace {

using Strings = std::vector<std::string>;

struct RefreshCase {
    const char* title;
    TPortListState shown;
    Strings listed;
    std::optional<std::string> boundPort;  // none: no port object bound
    TPortListState expected;
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.title;
}

class PortListRefreshTest : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(PortListRefreshTest, KeepsTheSelectionWhileListedElseFollowsTheBoundPort) {
    const RefreshCase& c = GetParam();
    const TPortListState next = RefreshPortList(c.shown, c.listed, c.boundPort ? &*c.boundPort : nullptr);
    EXPECT_EQ(next.Entries, c.expected.Entries);
    EXPECT_EQ(next.Selected, c.expected.Selected);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, PortListRefreshTest,
    ::testing::Values(
        RefreshCase{"NothingListedThenAnotherPortPluggedIn", {{}, -1}, {"COM3"}, "COM1", {{"COM3"}, -1}},
        RefreshCase{"StoredPortPluggedInIsSelected", {{"COM3"}, -1}, {"COM1", "COM3"}, "COM1",
                    {{"COM1", "COM3"}, 0}},
        RefreshCase{"StoredPortMatchedIgnoringCase", {{}, -1}, {"com1"}, "COM1", {{"com1"}, 0}},
        RefreshCase{"SelectedStaysSelectedWhereverItMoves", {{"COM2", "COM3"}, 1}, {"COM10", "COM2", "COM3"},
                    "COM3", {{"COM10", "COM2", "COM3"}, 2}},
        RefreshCase{"SelectedPulledOutSelectsNothing", {{"COM2", "COM3"}, 1}, {"COM2"}, "COM3", {{"COM2"}, -1}},
        RefreshCase{"SelectedPulledOutFallsBackToTheStoredPort", {{"COM1", "COM2"}, 1}, {"COM1"}, "COM1",
                    {{"COM1"}, 0}},
        RefreshCase{"SelectionWinsOverTheStoredPort", {{"COM1", "COM2"}, 0}, {"COM1", "COM2"}, "COM2",
                    {{"COM1", "COM2"}, 0}},
        RefreshCase{"NoPortBoundSelectsNothingNew", {{}, -1}, {"COM1"}, std::nullopt, {{"COM1"}, -1}},
        RefreshCase{"SecondOfTwoEqualNamesStaysSecond", {{"COM2", "COM2"}, 1}, {"COM2", "COM2", "COM3"}, "COM2",
                    {{"COM2", "COM2", "COM3"}, 1}},
        RefreshCase{"SecondOfTwoEqualNamesFallsToTheOneLeft", {{"COM2", "COM2"}, 1}, {"COM2"}, "COM2",
                    {{"COM2"}, 0}},
        RefreshCase{"AllPulledOut", {{"COM1", "COM2"}, 0}, {}, "COM1", {{}, -1}}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
