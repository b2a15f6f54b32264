// libFuzzer target: the port listing over a system list of serial ports read from the input
// (format in ScriptedPortSource.h). Checks the listing against its documented rules.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScriptedPortSource.h"
#include "serial/PortListing.h"

namespace {

constexpr std::size_t kLongestEntry = 255;

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// The listing's order, written out on its own: bytes as unsigned, ASCII letters folded to
// lower case, a prefix before the longer text.
int ReferenceCompare(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
    };
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return fold(a[i]) < fold(b[i]) ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool WithinLimits(const TPortValue& value)
{
    return value.Name.size() < kPortValueNameChars && value.Data.size() <= kPortValueDataBytes;
}

// The entry of a value as documented: its data less the last byte, ending early at a NUL.
std::string EntryOf(const std::string& data)
{
    std::string text = data.empty() ? std::string() : data.substr(0, data.size() - 1);
    return text.substr(0, text.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TScriptedPortSource source(input);
    const std::vector<std::string> entries = ListPorts(source);

    FUZZ_CHECK(source.OpenCalls == 1);
    FUZZ_CHECK(!source.AskedOutOfOrder && !source.AskedAfterClose);
    if (source.CloseCalls == 0) {
        // Only a list that could not be opened is left unclosed, and it yields nothing.
        FUZZ_CHECK(source.Handed.empty() && entries.empty());
        return 0;
    }
    FUZZ_CHECK(source.CloseCalls == 1);

    // The reading goes on through the successes within the limits and stops at the first other value.
    std::vector<std::string> expected;
    std::size_t valuesRead = 0;
    FUZZ_CHECK(!source.Handed.empty());
    for (std::size_t i = 0; i < source.Handed.size(); ++i) {
        const auto& handed = source.Handed[i];
        const bool listed = handed.Status == TPortValueStatus::Success && WithinLimits(handed.Value);
        FUZZ_CHECK(listed == (i + 1 < source.Handed.size()));
        if (!listed)
            break;
        ++valuesRead;
        if (std::string entry = EntryOf(handed.Value.Data); !entry.empty())
            expected.push_back(std::move(entry));
    }

    FUZZ_CHECK(entries.size() <= valuesRead);
    for (const std::string& entry : entries)
        FUZZ_CHECK(!entry.empty() && entry.size() <= kLongestEntry);
    for (std::size_t i = 1; i < entries.size(); ++i)
        FUZZ_CHECK(ReferenceCompare(entries[i - 1], entries[i]) <= 0);

    // Ascending ignoring letter case, equal entries in the source's order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return ReferenceCompare(a, b) < 0; });
    FUZZ_CHECK(entries == expected);

    // The listing's own comparison agrees with the documented order, both ways round.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& a = entries[i];
        const std::string& b = entries[entries.size() - 1 - i];
        FUZZ_CHECK(Sign(ComparePortNames(a, b)) == ReferenceCompare(a, b));
        FUZZ_CHECK(Sign(ComparePortNames(b, a)) == -ReferenceCompare(a, b));
        FUZZ_CHECK(PortNamesEqual(a, b) == (ReferenceCompare(a, b) == 0));
    }
    return 0;
}
