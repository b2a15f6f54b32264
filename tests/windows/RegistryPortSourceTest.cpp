#include "serial/windows/RegistryPortSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "serial/PortListing.h"
#include "tests/windows/AddedRegistryValues.h"

// The port list from the registry, under Wine: the session maps COM1 to the simulator, so the
// system's own value names COM1; the test adds values of its own beside it for as long as it
// runs (the device map lives only while the session's wineserver does).
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

const wchar_t* const kSerialComm = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

TEST(RegistryPortSource, ListsTheSystemsPortsAndAddedOnesInTheSystemsOrder)
{
    TAddedRegistryValues added(kSerialComm);
    added.Add(L"\\Device\\MtTest0", L"COM10");
    added.Add(L"\\Device\\MtTest1", L"com2");
    added.Add(L"\\Device\\MtTest2", L"COM100");

    TRegistryPortSource source;
    EXPECT_THAT(ListPorts(source), ElementsAre("COM1", "COM10", "COM100", "com2"));
}

TEST(RegistryPortSource, AValueWhoseDataIsTooLongEndsTheListing)
{
    TAddedRegistryValues added(kSerialComm);
    // Wine hands the values out sorted by name, so these come after the system's COM1.
    added.Add(L"\\Device\\ZzTest0", std::wstring(256, L'x'));
    added.Add(L"\\Device\\ZzTest1", L"COM7");

    TRegistryPortSource source;
    const std::vector<std::string> entries = ListPorts(source);
    EXPECT_THAT(entries, Contains("COM1"));
    EXPECT_THAT(entries, Not(Contains("COM7")));
}

TEST(RegistryPortSource, TheLongestDataThatFitsIsListed)
{
    TAddedRegistryValues added(kSerialComm);
    added.Add(L"\\Device\\ZzTest0", std::wstring(255, L'x'));

    TRegistryPortSource source;
    EXPECT_THAT(ListPorts(source), ElementsAre("COM1", std::string(255, 'x')));
}

TEST(RegistryPortSource, AMissingKeyListsNothing)
{
    TRegistryPortSource source(L"HARDWARE\\DEVICEMAP\\MtNoSuchKey");
    EXPECT_FALSE(source.Open());
    EXPECT_TRUE(ListPorts(source).empty());
}

TEST(RegistryPortSource, StoredPortIsMatchedIgnoringCase)
{
    TAddedRegistryValues added(L"HARDWARE\\DEVICEMAP\\MtTestComm");
    added.Add(L"\\Device\\MtTest0", L"com1");
    added.Add(L"\\Device\\MtTest1", L"COM3");

    TRegistryPortSource source(L"HARDWARE\\DEVICEMAP\\MtTestComm");
    const std::vector<std::string> entries = ListPorts(source);
    ASSERT_THAT(entries, ElementsAre("com1", "COM3"));
    EXPECT_TRUE(PortNamesEqual(entries[0], "COM1"));
    EXPECT_FALSE(PortNamesEqual(entries[1], "COM1"));
}

}  // namespace
