#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/wine/WineProbe.h"

// How the Wine tests read the probe's answers: only "ok" is a success, so a failure that
// happens to carry numbers ("fail 3 109 ...") never passes for a count.
namespace {

TEST(ProbeAnswerTest, NumbersAreTakenFromSuccessesOnly)
{
    const struct {
        const char* answer;
        std::size_t position;
        long value;
    } successes[] = {
        {"ok 3", 0, 3},
        {"ok 0", 0, 0},
        {"ok 16 aafae1 1001", 2, 1001},
        {"ok -1", 0, -1},
    };
    for (const auto& c : successes) {
        EXPECT_TRUE(IsOk(c.answer)) << c.answer;
        EXPECT_EQ(OkNumber(c.answer, c.position), c.value) << c.answer;
    }

    const struct {
        const char* answer;
        std::size_t position;
    } refused[] = {
        {"fail 3 109 Read error (Error: 109)", 0},  // the second word is a number
        {"fail 24 -1 Port Not Open", 1},
        {"fail 0 -1 unknown command: idle", 0},
        {"timeout", 0},
        {"ended", 0},
        {"", 0},
        {"okay 3", 0},
        {"ok", 0},          // no value
        {"ok 3", 1},        // no second value
        {"ok x", 0},        // not a number
        {"ok 3x", 0},       // not a whole number
    };
    for (const auto& c : refused)
        EXPECT_THROW(OkNumber(c.answer, c.position), std::runtime_error) << c.answer;
    for (const char* answer : {"fail 3 109 Read error (Error: 109)", "timeout", "ended", "", "okay 3"}) {
        EXPECT_FALSE(IsOk(answer)) << answer;
        EXPECT_THROW(OkWords(answer), std::runtime_error) << answer;
    }
}

}  // namespace
