#include <gtest/gtest.h>

#include <map>

#include "app/DisplayCheck.h"

namespace {

struct Environment {
    const char* name;
    std::map<std::string, std::string> variables;
    bool missing;
};

void PrintTo(const Environment& environment, std::ostream* os) { *os << environment.name; }

class DisplayCheckTest : public ::testing::TestWithParam<Environment> {};

TEST_P(DisplayCheckTest, NamesAMissingDisplayOnlyWhenQtWouldHaveNone)
{
    const auto& variables = GetParam().variables;
    const auto reason = MissingDisplayReason([&variables](const char* name) {
        const auto it = variables.find(name);
        return it == variables.end() ? std::string() : it->second;
    });
    EXPECT_EQ(reason.has_value(), GetParam().missing);
    if (reason) {
        EXPECT_NE(reason->find("DISPLAY"), std::string::npos) << *reason;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheckTest,
    ::testing::Values(Environment{"Nothing", {}, true},
                      Environment{"EmptyDisplay", {{"DISPLAY", ""}}, true},
                      Environment{"X11", {{"DISPLAY", ":0"}}, false},
                      Environment{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
                      Environment{"ExplicitPlatform", {{"QT_QPA_PLATFORM", "offscreen"}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
