#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"

// A private X server (Xvfb) on the first free display number, its screen `screen`
// ("WIDTHxHEIGHTxDEPTH").
class TVirtualDisplay {
public:
    explicit TVirtualDisplay(const std::string& screen = "1024x768x24");
    bool Started() const { return name_.has_value(); }
    const std::string& Name() const { return *name_; }  // ":N"

private:
    std::optional<TChildProcess> server_;
    std::optional<std::string> name_;
};

// Asks the window, as its close box does, to close (WM_DELETE_WINDOW). False when the display
// cannot be reached.
bool RequestWindowClose(const std::string& display, unsigned long window);

// The square sizes of the icon images the window offers the task bar (_NET_WM_ICON).
std::vector<int> WindowIconSizes(const std::string& display, unsigned long window);

// What the window shows, pixel by pixel (0xRRGGBB, row by row).
struct TWindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// None when the display cannot be reached, or the window is not viewable or not wholly on
// its screen.
std::optional<TWindowPicture> WindowPicture(const std::string& display, unsigned long window);
