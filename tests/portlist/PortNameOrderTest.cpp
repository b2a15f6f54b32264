#include "serial/PortListing.h"

#include <gtest/gtest.h>

// The listing's order on Linux: bytes, ASCII letters folded, the same in every locale.
namespace {

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

TEST(PortListing, ComparesBytesIgnoringAsciiCase) {
    const CompareCase cases[] = {
        {"COM1", "com1", 0},  {"COM1", "COM10", -1}, {"COM10", "COM2", -1},
        {"ttyS9", "TTYs10", 1}, {"", "a", -1},        {"a", "", 1},
        // Bytes above 0x7F compare unsigned and are not folded: the same in every locale.
        {"\xC4\x85", "\xC4\x84", 1}, {"COM\xB1", "COMz", 1},
    };
    for (const CompareCase& c : cases) {
        const int result = ComparePortNames(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(PortNamesEqual(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
    }
}

}  // namespace
