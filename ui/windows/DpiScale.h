#pragma once

#include <windows.h>

// The window is laid out for 96 pixels per inch; on another density every font, position and
// size is scaled by the screen's density before the window is first shown.
struct TDpiScale {
    int dpi = 96;

    int operator()(int pixelsAt96) const { return ::MulDiv(pixelsAt96, dpi, 96); }
    RECT Rect(int left, int top, int width, int height) const
    {
        return {(*this)(left), (*this)(top), (*this)(left + width), (*this)(top + height)};
    }
};

// The screen's density as this (DPI-aware) process sees it.
int ScreenDpi();
