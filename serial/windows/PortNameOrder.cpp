#include "serial/PortListing.h"

#include <windows.h>

#include "serial/TComPort.h"
#include "serial/windows/WideText.h"

int ComparePortNames(std::string_view a, std::string_view b)
{
    const std::wstring wideA = Widen(a);
    const std::wstring wideB = Widen(b);
    switch (::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.data(), static_cast<int>(wideA.size()),
                             wideB.data(), static_cast<int>(wideB.size()))) {
    case CSTR_LESS_THAN:
        return -1;
    case CSTR_EQUAL:
        return 0;
    case CSTR_GREATER_THAN:
        return 1;
    default:
        // The comparison refused (it cannot for valid arguments): keep an order all the same.
        return wideA < wideB ? -1 : (wideA == wideB ? 0 : 1);
    }
}

bool PortNamesSameDevice(const std::string& a, const std::string& b)
{
    return PortNamesEqual(DevicePathForPort(a), DevicePathForPort(b));
}
