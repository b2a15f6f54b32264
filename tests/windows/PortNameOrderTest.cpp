#include "serial/PortListing.h"
#include "serial/TComPort.h"

#include <gtest/gtest.h>

// The listing's order on Windows: the system's comparison in the user's locale, ignoring case.
namespace {

struct TCompareCase {
    const char* a;
    const char* b;
    int sign;
};

TEST(PortNameOrder, IsTheSystemsComparisonIgnoringCase)
{
    const TCompareCase cases[] = {
        {"COM1", "com1", 0},    {"COM1", "COM10", -1}, {"COM10", "COM2", -1}, {"COM100", "com2", -1},
        {"ttyS9", "TTYs10", 1}, {"", "a", -1},         {"a", "", 1},
        // Letters beyond ASCII fold too, as the system folds them.
        {"\xC4\x85", "\xC4\x84", 0},
    };
    for (const TCompareCase& c : cases) {
        const int result = ComparePortNames(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(PortNamesEqual(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
    }
}

TEST(PortNameOrder, NamesOfOneDeviceAreTheSameDevice)
{
    struct TSameCase {
        const char* a;
        const char* b;
        bool same;
    };
    const TSameCase cases[] = {
        {"COM3", "com3", true},
        {"COM10", "\\\\.\\COM10", true},
        {"\\\\.\\com10", "COM10", true},
        {"COM1", "COM10", false},
        {"COM3", "\\\\.\\COM4", false},
    };
    for (const TSameCase& c : cases)
        EXPECT_EQ(PortNamesSameDevice(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(DevicePathForPort("COM10"), "\\\\.\\COM10");
    EXPECT_EQ(DevicePathForPort("\\\\.\\COM10"), "\\\\.\\COM10");
}

}  // namespace
