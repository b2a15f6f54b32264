#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the port selector shows: its entries in their order and the selected one (-1: none).
struct TPortListState {
    std::vector<std::string> Entries;
    int Selected = -1;
};

// The first entry that names the device `port` opens (PortNamesSameDevice), or -1.
int FindEntryOfPort(const std::vector<std::string>& entries, const std::string& port);

// The first entry equal to `name` ignoring letter case, or -1.
int FindEntryIgnoringCase(const std::vector<std::string>& entries, std::string_view name);

// The selector's list read again as it opens, so that it follows what is plugged in. `shown` is
// what the selector shows now, `listed` the new listing, `boundPort` the bound port object's name
// (nullptr: no port bound). The selected entry stays selected while it is listed (of equal names
// the same occurrence, else the first); when it is gone, nothing is selected. When nothing is
// selected then, the entry of the bound port's device is, as at start-up. The port object's name
// is only read: a refresh never changes the port, and it is no pick.
TPortListState RefreshPortList(const TPortListState& shown, std::vector<std::string> listed,
                               const std::string* boundPort);
