#pragma once

#include <windows.h>

#include <oleacc.h>

// The system's annotation service for accessibility properties (IAccPropServices), reached at
// run time: ole32 is loaded and asked for the service when the object is made, so that the exe
// imports nothing for it and starts where the service is missing. Get() is then null, and the
// status is still heard through its name change, as on Windows 7. Made on the window's thread,
// which it joins to a single-threaded COM apartment for its life when that thread has none yet.
class TAccessibilityServices {
public:
    TAccessibilityServices();
    ~TAccessibilityServices();
    TAccessibilityServices(const TAccessibilityServices&) = delete;
    TAccessibilityServices& operator=(const TAccessibilityServices&) = delete;

    IAccPropServices* Get() const { return services_; }

private:
    HMODULE ole32_ = nullptr;
    void(WINAPI* uninitialize_)() = nullptr;  // set once this object's COM start-up is to be undone
    IAccPropServices* services_ = nullptr;
};

// A control whose new text screen readers speak without the user moving the focus there: a UI
// Automation live region, polite (spoken once the reader has finished what it is saying). The
// control is annotated with the live setting while this object lives; Changed() tells the
// readers that its text is new. Where there are no annotations (`annotations` null) the control
// is left as it is, and the event goes nowhere on a Windows that does not know it.
class TLiveRegion {
public:
    TLiveRegion(HWND control, IAccPropServices* annotations);
    ~TLiveRegion();
    TLiveRegion(const TLiveRegion&) = delete;
    TLiveRegion& operator=(const TLiveRegion&) = delete;

    void Changed() const;

private:
    HWND control_;
    IAccPropServices* annotations_;
};

// The event of a live region's change (EVENT_OBJECT_LIVEREGIONCHANGED): Windows 8 and later;
// the headers offer it only to programs for Windows 8, and Windows 7 lets it pass unheard.
inline constexpr DWORD kLiveRegionChangedEvent = 0x8019;

// The live setting's property and its values, from the Windows 8 SDK (MinGW-w64's oleacc.h has
// neither).
inline constexpr GUID kLiveSettingProperty = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
inline constexpr LONG kLiveSettingPolite = 1;
