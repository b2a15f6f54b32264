#include "cli/PortFilter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "cli/CommandLine.h"

namespace {

struct TKeyName {
    TPortFilterKey key;
    const char* name;
};
constexpr std::array kKeyNames{
    TKeyName{TPortFilterKey::VendorId, "vid"}, TKeyName{TPortFilterKey::ProductId, "pid"},
    TKeyName{TPortFilterKey::Serial, "serial"}, TKeyName{TPortFilterKey::Name, "name"},
    TKeyName{TPortFilterKey::Location, "location"},
};

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string Lowered(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
    return lowered;
}

// Four hex digits in lower case, as the listing gives USB ids.
std::string UsbId(const std::string& given, std::string_view value)
{
    if (value.starts_with("0x") || value.starts_with("0X"))
        value.remove_prefix(2);
    if (value.size() != 4 || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isxdigit(c); }))
        throw TCommandLineError("--port-filter '" + given + "': a USB id is four hex digits (0403 or 0x0403)");
    return Lowered(value);
}

const std::string& FieldOf(TPortFilterKey key, const TPortDescription& port)
{
    switch (key) {
    case TPortFilterKey::VendorId: return port.vendorId;
    case TPortFilterKey::ProductId: return port.productId;
    case TPortFilterKey::Serial: return port.serial;
    case TPortFilterKey::Name: return port.description;
    case TPortFilterKey::Location: return port.location;
    }
    return port.name;
}

bool Passes(const TPortFilter& filter, const TPortDescription& port)
{
    const std::string& field = FieldOf(filter.key, port);
    switch (filter.key) {
    case TPortFilterKey::VendorId:
    case TPortFilterKey::ProductId: return Lowered(field) == filter.value;
    case TPortFilterKey::Serial: return !field.empty() && field == filter.value;
    case TPortFilterKey::Name: return !field.empty() && Lowered(field).find(Lowered(filter.value)) != std::string::npos;
    case TPortFilterKey::Location: return !field.empty() && WildcardMatches(filter.value, field);
    }
    return false;
}

}  // namespace

TPortFilter ParsePortFilter(const std::string& text)
{
    const std::size_t equals = text.find('=');
    std::vector<std::string> keys;
    for (const TKeyName& name : kKeyNames)
        keys.emplace_back(name.name);
    const std::string known = " (" + ListInWords(keys, "or") + ")";
    if (equals == std::string::npos)
        throw TCommandLineError("--port-filter '" + text + "': not KEY=VALUE" + known);
    const std::string keyText = Lowered(std::string_view(text).substr(0, equals));
    std::string value = text.substr(equals + 1);
    const auto name = std::find_if(kKeyNames.begin(), kKeyNames.end(),
                                   [&keyText](const TKeyName& n) { return keyText == n.name; });
    if (name == kKeyNames.end())
        throw TCommandLineError("--port-filter '" + text + "': not a key" + known);
    if (value.empty())
        throw TCommandLineError("--port-filter '" + text + "': an empty value");
    if (name->key == TPortFilterKey::VendorId || name->key == TPortFilterKey::ProductId)
        value = UsbId(text, value);
    return {name->key, std::move(value), text};
}

bool PortPasses(const std::vector<TPortFilter>& filters, const TPortDescription& port)
{
    for (const TKeyName& name : kKeyNames) {
        bool given = false;
        bool passed = false;
        for (const TPortFilter& filter : filters) {
            if (filter.key != name.key)
                continue;
            given = true;
            passed = passed || Passes(filter, port);
        }
        if (given && !passed)
            return false;
    }
    return true;
}

bool WildcardMatches(std::string_view pattern, std::string_view text)
{
    // Greedy with one step back to the last star: linear in practice, never exponential.
    std::size_t p = 0, t = 0;
    std::size_t starAt = std::string_view::npos, textAtStar = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            textAtStar = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            t = ++textAtStar;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
