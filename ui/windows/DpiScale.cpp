/*
 * Reads screen and window densities and works out outer frame sizes; the per-window functions are
 * looked up by name, so a system lacking them gets a fallback.
 */
#include "ui/windows/DpiScale.h"

#include "serial/widgets/windows/SystemMetrics.h"

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

}  // namespace

int ScreenDpi()
{
    const HDC screen = ::GetDC(nullptr);
    // 96 leaves the layout unscaled when no screen context is available.
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND window)
{
    const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    return getDpiForWindow ? static_cast<int>(getDpiForWindow(window)) : 0;
}

SIZE FrameSize(SIZE client, DWORD style, DWORD exStyle, int dpi)
{
    RECT frame{0, 0, client.cx, client.cy};
    const auto adjustForDpi = User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
    if (dpi <= 0 || !adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The adjusted left and top usually turn negative: from -3 to 203 is a width of 206.
    return {frame.right - frame.left, frame.bottom - frame.top};
}
