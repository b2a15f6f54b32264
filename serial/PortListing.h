#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One value of the system's list of serial ports: a name (not used by the listing) and the data,
// which is the port's name followed by a terminating NUL.
struct TPortValue {
    std::string Name;
    std::string Data;
};

enum class TPortValueStatus { Success, NoMoreItems, Error };

// Where the port listing reads the system's list from: an enumeration of (name, data) values by
// index between Open and Close.
class TPortSource {
public:
    virtual ~TPortSource() = default;
    // false when the list cannot be read at all.
    virtual bool Open() = 0;
    virtual TPortValueStatus GetValue(std::size_t index, TPortValue& value) = 0;
    // Called exactly once after each successful Open; must not throw.
    virtual void Close() = 0;
};

// Value limits of the system's list, as buffer sizes: a name with its NUL and the data.
inline constexpr std::size_t kPortValueNameChars = 256;
inline constexpr std::size_t kPortValueDataBytes = 256;

// The entries of the port selector, read once from `source`. Each value's data minus its last
// byte (the NUL) is one entry; the text ends early at a NUL inside the data, and a value whose
// entry would be empty names no port and is left out. The reading stops at the first value that
// is not a success (the normal end, an error, or a value over the limits above); what came
// before is kept. Sorted ascending ignoring letter case, digits as characters (COM1, COM10,
// COM2); equal entries are all kept, in the source's order. A source that cannot be opened, or
// fails with an exception, ends the listing there: nothing is reported.
std::vector<std::string> ListPorts(TPortSource& source);

// The order of the listing, and how the stored port is matched to an entry; each platform's own
// (serial/posix/PortNameOrder.cpp, serial/windows/PortNameOrder.cpp). POSIX: byte-wise, ASCII letters
// compared as lower case, the same in every locale. Windows: the system's comparison in the
// user's locale, ignoring letter case. Negative, zero or positive like strcmp.
int ComparePortNames(std::string_view a, std::string_view b);
inline bool PortNamesEqual(std::string_view a, std::string_view b) {
    return ComparePortNames(a, b) == 0;
}

// Whether two port names open the same device, for finding the stored port among the entries;
// each platform's own, beside its order. POSIX: the device paths are equal (COM1, com1 and ttyS0
// all name /dev/ttyS0, while TTYS0 is another device). Windows: the names are equal ignoring
// letter case, as the system's device names are.
bool PortNamesSameDevice(const std::string& a, const std::string& b);
