#include "serial/PortListing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePortSource.h"

namespace {

using ::testing::ElementsAreArray;
using Status = TPortValueStatus;
using Value = FakePortSource::Value;
using Strings = std::vector<std::string>;

Value Port(const std::string& name) {
    return {Status::Success, name + '\0'};
}
Value Data(const std::string& data) {
    return {Status::Success, data};
}
Value Failing(Status status) {
    return {status, "COM9\0"};
}

struct ListingCase {
    const char* title;
    std::vector<Value> values;
    Strings entries;
};

void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.title;
}

class PortListingTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(PortListingTest, ListsSortedEntriesUpToTheFirstFailure) {
    FakePortSource source(GetParam().values);
    EXPECT_THAT(ListPorts(source), ElementsAreArray(GetParam().entries));
    EXPECT_EQ(source.closeCalls, 1);
    EXPECT_FALSE(source.askedWhileClosed);
}

const std::string k255(255, 'x');
const std::string k256(256, 'x');

INSTANTIATE_TEST_SUITE_P(
    Sources, PortListingTest,
    ::testing::Values(
        ListingCase{"DigitsCompareAsCharacters",
                    {Port("COM1"), Port("COM2"), Port("COM10"), Port("COM11"), Port("COM3")},
                    {"COM1", "COM10", "COM11", "COM2", "COM3"}},
        ListingCase{"AlreadyInOrder", {Port("COM3"), Port("COM4")}, {"COM3", "COM4"}},
        ListingCase{"LetterCaseKeptButIgnoredInOrder",
                    {Port("COM2"), Port("com10"), Port("Com1"), Port("ttyUSB0"), Port("TTYS0")},
                    {"Com1", "com10", "COM2", "TTYS0", "ttyUSB0"}},
        ListingCase{"LowerCaseAlone", {Port("com1")}, {"com1"}},
        ListingCase{"DuplicatesKept", {Port("COM5"), Port("COM1"), Port("COM5")},
                    {"COM1", "COM5", "COM5"}},
        ListingCase{"PrefixSortsFirst", {Port("ttyS10"), Port("ttyS1"), Port("tty")},
                    {"tty", "ttyS1", "ttyS10"}},
        ListingCase{"NoValues", {}, {}},
        ListingCase{"ErrorAtIndexKeepsEarlierValues",
                    {Port("COM7"), Port("COM2"), Failing(Status::Error), Port("COM1")},
                    {"COM2", "COM7"}},
        ListingCase{"ErrorAtFirstIndex", {Failing(Status::Error), Port("COM1")}, {}},
        ListingCase{"NoMoreItemsEndsEarly",
                    {Port("COM2"), Failing(Status::NoMoreItems), Port("COM1")}, {"COM2"}},
        ListingCase{"DataOf256BytesFits", {Port("COM2"), Port(k255)}, {"COM2", k255}},
        ListingCase{"DataOver256BytesStops", {Port("COM2"), Port(k256), Port("COM1")}, {"COM2"}},
        ListingCase{"NameOf255CharsFits",
                    {Port("COM2"), Value{Status::Success, std::string("COM1\0", 5), k255}},
                    {"COM1", "COM2"}},
        ListingCase{"NameOver256CharsWithNulStops",
                    {Port("COM2"), Value{Status::Success, std::string("COM1\0", 5), k256}},
                    {"COM2"}},
        ListingCase{"LastByteDroppedWhateverItIs", {Data("COM12")}, {"COM1"}},
        ListingCase{"TextEndsAtAnInnerNul", {Data(std::string("COM1\0COM2\0", 10))}, {"COM1"}},
        ListingCase{"EmptyValuesLeftOutOthersKept",
                    {Data(""), Port("COM2"), Data(std::string(1, '\0')), Port("COM1")},
                    {"COM1", "COM2"}},
        ListingCase{"SourceThrowsKeepsEarlierValues",
                    {Port("COM3"), Port("COM2"), Value{Status::Success, "", "", true}, Port("COM1")},
                    {"COM2", "COM3"}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(PortListing, StopsAskingAtTheFirstFailure) {
    FakePortSource source({Port("COM1"), Failing(Status::Error), Port("COM2")});
    ListPorts(source);
    EXPECT_EQ(source.valuesAsked, 2u);
}

TEST(PortListing, SourceThatCannotBeOpenedGivesNothingAndIsNotClosed) {
    FakePortSource source = FakePortSource::WithPorts({"COM1"});
    source.opens = false;
    EXPECT_TRUE(ListPorts(source).empty());
    EXPECT_EQ(source.valuesAsked, 0u);
    EXPECT_EQ(source.closeCalls, 0);
}

TEST(PortListing, EqualEntriesKeepTheSourceOrder) {
    FakePortSource source = FakePortSource::WithPorts({"com1", "COM2", "COM1", "Com1"});
    EXPECT_THAT(ListPorts(source), ElementsAreArray(Strings{"com1", "COM1", "Com1", "COM2"}));
}

}  // namespace
