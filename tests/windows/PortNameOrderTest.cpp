#include "serial/PortListing.h"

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

}  // namespace
