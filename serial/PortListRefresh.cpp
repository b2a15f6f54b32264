/*
 * Carries the selection from the shown list of ports over to a new one. The selected entry is
 * looked for by its exact text first; the bound port's device is the fallback when that finds
 * nothing. The result is built from the arguments alone, and no state is kept between calls.
 */
#include "serial/PortListRefresh.h"

#include <algorithm>
#include <cstddef>

#include "serial/PortListing.h"

namespace {

// Where the entry `selected` of `before` is in `after`: of equal names the same occurrence, else
// the first one; -1 when the name is gone or nothing was selected.
int IndexOfSameEntry(const std::vector<std::string>& before, int selected, const std::vector<std::string>& after)
{
    if (selected < 0 || static_cast<std::size_t>(selected) >= before.size())
        return -1;
    const std::string& name = before[static_cast<std::size_t>(selected)];
    // Counts equal names before the selected one: with COM1, COM3, COM3 and index 2 this is 1, so
    // the second COM3 is taken, or the first if just one is left.
    const auto occurrence = static_cast<std::size_t>(std::count(before.begin(), before.begin() + selected, name));
    std::vector<int> equal;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == name)
            equal.push_back(static_cast<int>(i));
    }
    if (equal.empty())
        return -1;
    return occurrence < equal.size() ? equal[occurrence] : equal.front();
}

}  // namespace

int FindEntryOfPort(const std::vector<std::string>& entries, const std::string& port)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (PortNamesSameDevice(entries[i], port))
            return static_cast<int>(i);
    }
    return -1;
}

int FindEntryIgnoringCase(const std::vector<std::string>& entries, std::string_view name)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (PortNamesEqual(entries[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

TPortListState RefreshPortList(const TPortListState& shown, std::vector<std::string> listed,
                               const std::string* boundPort)
{
    TPortListState next;
    // Has to come before the move below, which gives the contents of listed away.
    next.Selected = IndexOfSameEntry(shown.Entries, shown.Selected, listed);
    next.Entries = std::move(listed);
    if (next.Selected < 0 && boundPort != nullptr)
        next.Selected = FindEntryOfPort(next.Entries, *boundPort);
    return next;
}
