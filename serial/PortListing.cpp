#include "serial/PortListing.h"

#include <algorithm>
#include <exception>

namespace {

// Closes the source on every way out once it has been opened.
class OpenedSource {
public:
    explicit OpenedSource(TPortSource& source) : source_(source) {}
    ~OpenedSource() { source_.Close(); }
    OpenedSource(const OpenedSource&) = delete;
    OpenedSource& operator=(const OpenedSource&) = delete;

private:
    TPortSource& source_;
};

bool WithinLimits(const TPortValue& value) {
    return value.Name.size() + 1 <= kPortValueNameChars && value.Data.size() <= kPortValueDataBytes;
}

// The data's last byte is the string's NUL. A NUL before it would make the shown name differ
// from the device that gets opened, so the text ends there.
std::string EntryText(const std::string& data) {
    const std::string_view text(data.data(), data.empty() ? 0 : data.size() - 1);
    return std::string(text.substr(0, text.find('\0')));
}

void ReadValues(TPortSource& source, std::vector<std::string>& entries) {
    for (std::size_t index = 0;; ++index) {
        TPortValue value;
        if (source.GetValue(index, value) != TPortValueStatus::Success || !WithinLimits(value))
            return;
        std::string entry = EntryText(value.Data);
        if (!entry.empty())
            entries.push_back(std::move(entry));
    }
}

}  // namespace

std::vector<std::string> ListPorts(TPortSource& source) {
    std::vector<std::string> entries;
    try {
        if (!source.Open())
            return entries;
        const OpenedSource opened(source);
        ReadValues(source, entries);
    } catch (const std::exception&) {
        // A source that fails this way ends the reading like an error value: keep what came before.
    }
    std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return ComparePortNames(a, b) < 0;
    });
    return entries;
}
