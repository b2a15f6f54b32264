// The window against the work area of its monitor: at its stored place where the area holds it,
// otherwise moved just enough to be seen whole, and at the area's corner where it cannot be.

#include <windows.h>

#include <gtest/gtest.h>

#include "WindowFixture.h"

namespace {

// A work area set for one test (as a task bar or a small screen would make it), put back after.
class WorkArea {
public:
    explicit WorkArea(RECT area)
    {
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &saved_, 0);
        set_ = ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0) != FALSE;
    }
    ~WorkArea() { ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &saved_, 0); }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;
    bool Set() const { return set_; }

private:
    RECT saved_{};
    bool set_ = false;
};

enum class Edge { Stored, Near, Far };  // 482 (265), the area's left (top), its right (bottom)

struct FitCase {
    const char* name;
    RECT area;
    Edge horizontal, vertical;
};

class WindowScreenFitTest : public WindowTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(WindowScreenFitTest, FrameKeepsItsPlaceOrMovesJustEnough)
{
    const FitCase& c = GetParam();
    const WorkArea workArea(c.area);
    ASSERT_TRUE(workArea.Set());
    CreateForm();
    ShowForm();
    RECT outer{};
    ::GetWindowRect(form_->Handle(), &outer);
    const auto expected = [](Edge edge, LONG stored, LONG nearEdge, LONG farEdge, LONG size) {
        switch (edge) {
        case Edge::Stored: return stored;
        case Edge::Near: return nearEdge;
        case Edge::Far: return farEdge - size;
        }
        return stored;
    };
    EXPECT_EQ(outer.left, expected(c.horizontal, 482, c.area.left, c.area.right, outer.right - outer.left)) << outer;
    EXPECT_EQ(outer.top, expected(c.vertical, 265, c.area.top, c.area.bottom, outer.bottom - outer.top)) << outer;
    RECT client{};
    ::GetClientRect(form_->Handle(), &client);
    EXPECT_EQ(client.right, 338) << "moved, never resized";
    EXPECT_EQ(client.bottom, 219);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, WindowScreenFitTest,
    ::testing::Values(FitCase{"HoldsIt", {0, 0, 1024, 768}, Edge::Stored, Edge::Stored},
                      FitCase{"TaskBarAboveHoldsIt", {0, 40, 1024, 768}, Edge::Stored, Edge::Stored},
                      FitCase{"Small", {0, 0, 640, 480}, Edge::Far, Edge::Far},
                      FitCase{"TaskBarBelow", {0, 0, 1024, 500}, Edge::Stored, Edge::Far},
                      FitCase{"StartsRightOfTheCorner", {600, 300, 1024, 768}, Edge::Near, Edge::Near},
                      FitCase{"SmallerThanTheWindow", {10, 20, 300, 200}, Edge::Near, Edge::Near}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

}  // namespace
