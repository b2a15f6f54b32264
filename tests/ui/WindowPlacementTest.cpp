// The window keeps its stored corner on a screen that holds it there, and otherwise moves only
// as far as the screen's available area makes it.

#include <gtest/gtest.h>

#include "ui/WindowPlacement.h"

namespace {

struct PlacementCase {
    const char* name;
    TLayoutBox area;
    TLayoutCorner expected;
};

// The window of the stored layout, 338 by 219 at 482,265 (a frame of 346 by 246 here).
constexpr TLayoutCorner kWanted{482, 265};
constexpr int kWidth = 346;
constexpr int kHeight = 246;

TEST(CornerOnScreen, MovesOnlyAsFarAsTheAreaMakesIt)
{
    const PlacementCase cases[] = {
        {"large screen", {0, 0, 1920, 1080}, {482, 265}},
        {"exactly holds it", {0, 0, 828, 511}, {482, 265}},
        {"panel above, still holds it", {0, 32, 1024, 736}, {482, 265}},
        {"640x480", {0, 0, 640, 480}, {294, 234}},
        {"640x480 with a panel below", {0, 0, 640, 452}, {294, 206}},
        {"too narrow only", {0, 0, 800, 1080}, {454, 265}},
        {"too short only", {0, 0, 1920, 500}, {482, 254}},
        {"area below the corner", {0, 300, 1920, 780}, {482, 300}},
        {"area right of the corner", {600, 0, 1320, 1080}, {600, 265}},
        {"second screen to the left", {-1024, 0, 1024, 768}, {-346, 265}},
        {"narrower than the window", {0, 0, 320, 1080}, {0, 265}},
        {"as wide as the window", {10, 0, 346, 1080}, {10, 265}},
        {"smaller than the window", {5, 24, 320, 200}, {5, 24}},
    };
    for (const PlacementCase& c : cases) {
        const TLayoutCorner corner = CornerOnScreen(kWanted, kWidth, kHeight, c.area);
        EXPECT_EQ(corner.x, c.expected.x) << c.name;
        EXPECT_EQ(corner.y, c.expected.y) << c.name;
    }
}

}  // namespace
