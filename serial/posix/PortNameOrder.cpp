/*
 * Compares port names in two independent ways: as text, byte by byte with only ASCII letter case
 * ignored, and by the device path that each name resolves to.
 */
#include "serial/PortListing.h"

#include <algorithm>

#include "serial/TComPort.h"

namespace {

unsigned char FoldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

int ComparePortNames(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = FoldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // ttyS1 comes before ttyS10 here as the shorter name, but the loop puts ttyS10 before ttyS2:
    // digits compare as characters.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool PortNamesSameDevice(const std::string& a, const std::string& b) {
    return DevicePathForPort(a) == DevicePathForPort(b);
}
