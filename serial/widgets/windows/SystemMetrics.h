#pragma once

#include <windows.h>

// A user32 function of a later Windows, looked up at each call, not imported, so that the exe
// still starts on Windows 7; user32 is always loaded. nullptr where the system has none.
template <typename Function>
Function User32Function(const char* name)
{
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name))) : nullptr;
}

// A system metric at the density `dpi` (GetSystemMetricsForDpi, Windows 10 1607 and later):
// GetSystemMetrics answers for the primary screen's density only. Where the system has no such
// function, or `dpi` is 0, the metric at the system's own density.
inline int SystemMetricForDpi(int index, int dpi)
{
    using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
    const auto forDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    return forDpi && dpi > 0 ? forDpi(index, static_cast<UINT>(dpi)) : ::GetSystemMetrics(index);
}
