#pragma once

#include <windows.h>

// The window is laid out for 96 pixels per inch; on another density every font, position and
// size is scaled by the screen's density, before the window is first shown and again whenever
// it moves to a screen of another density.
struct TDpiScale {
    int dpi = 96;

    int operator()(int pixelsAt96) const { return ::MulDiv(pixelsAt96, dpi, 96); }
    RECT Rect(int left, int top, int width, int height) const
    {
        return {(*this)(left), (*this)(top), (*this)(left + width), (*this)(top + height)};
    }
};

// The screen's density as this (DPI-aware) process sees it: the system's, that of the primary
// screen when the user logged on.
int ScreenDpi();

// The density of the screen `window` is on, where the system has one density per screen
// (GetDpiForWindow, Windows 10 1607 and later); 0 where it has one for every window.
int WindowDpi(HWND window);

// The outer size of a frame of this style around a client area, its title bar and borders at
// `dpi` (AdjustWindowRectExForDpi, Windows 10 1607 and later); an older system draws every
// frame at its own density, which AdjustWindowRectEx measures (and so does `dpi` 0).
SIZE FrameSize(SIZE client, DWORD style, DWORD exStyle, int dpi);
