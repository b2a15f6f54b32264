#include "cli/PortFilter.h"

#include <algorithm>
#include <string_view>
#include <cctype>
#include <utility>

#include "cli/CommandLine.h"

namespace {

// How a key's value is taken and compared with the port's field.
enum class TMatchRule {
    UsbId,       // four hex digits, "0x" optional, any case
    Exact,       // byte for byte
    PartAnyCase, // a part of the field, ignoring ASCII case
    Pattern,     // the whole field, * and ? as wildcards
};

struct TFilterKey {
    const char* name;
    const std::string TPortDescription::*field;
    TMatchRule rule;
    const char* example;  // the help's "KEY=VALUE"
    const char* how;      // the help's words for the value; keys in a row with the same words share them
};

constexpr const char* kUsbIdWords = "four hex digits, 0x optional";

// A new key is one row here; its help, parsing and matching follow from the row.
const std::vector<TFilterKey>& FilterKeys()
{
    static const std::vector<TFilterKey> keys = {
        {"vid", &TPortDescription::vendorId, TMatchRule::UsbId, "vid=0403", kUsbIdWords},
        {"pid", &TPortDescription::productId, TMatchRule::UsbId, "pid=6001", kUsbIdWords},
        {"serial", &TPortDescription::serial, TMatchRule::Exact, "serial=S", "exactly"},
        {"name", &TPortDescription::description, TMatchRule::PartAnyCase, "name=T", "a part of the description, any case"},
        {"location", &TPortDescription::location, TMatchRule::Pattern, "location=PATTERN",
         "* and ? as wildcards; the form is the platform's own, see `ports`"},
    };
    return keys;
}

const TFilterKey* KeyNamed(std::string_view name)
{
    for (const TFilterKey& key : FilterKeys()) {
        if (name == key.name)
            return &key;
    }
    return nullptr;
}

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

bool Passes(const TFilterKey& key, const std::string& value, const TPortDescription& port)
{
    const std::string& field = port.*key.field;
    switch (key.rule) {
    case TMatchRule::UsbId: return Lowered(field) == value;
    case TMatchRule::Exact: return !field.empty() && field == value;
    case TMatchRule::PartAnyCase: return !field.empty() && Lowered(field).find(Lowered(value)) != std::string::npos;
    case TMatchRule::Pattern: return !field.empty() && WildcardMatches(value, field);
    }
    return false;
}

}  // namespace

std::vector<std::string> PortFilterKeys()
{
    std::vector<std::string> names;
    for (const TFilterKey& key : FilterKeys())
        names.emplace_back(key.name);
    return names;
}

std::string PortFilterKeysInWords()
{
    // Keys of one rule in a row share its words: "vid=0403 or pid=6001 (four hex digits, ...)".
    std::string words;
    const std::vector<TFilterKey>& keys = FilterKeys();
    for (std::size_t i = 0; i < keys.size();) {
        std::vector<std::string> examples;
        std::size_t next = i;
        for (; next < keys.size() && std::string_view(keys[next].how) == keys[i].how; ++next)
            examples.emplace_back(keys[next].example);
        words += (i == 0 ? "" : ", ") + ListInWords(examples, "or") + " (" + keys[i].how + ")";
        i = next;
    }
    return words;
}

TPortFilter ParsePortFilter(const std::string& text)
{
    const std::size_t equals = text.find('=');
    const std::string known = " (" + ListInWords(PortFilterKeys(), "or") + ")";
    if (equals == std::string::npos)
        throw TCommandLineError("--port-filter '" + text + "': not KEY=VALUE" + known);
    const TFilterKey* key = KeyNamed(Lowered(std::string_view(text).substr(0, equals)));
    if (key == nullptr)
        throw TCommandLineError("--port-filter '" + text + "': not a key" + known);
    std::string value = text.substr(equals + 1);
    if (value.empty())
        throw TCommandLineError("--port-filter '" + text + "': an empty value");
    if (key->rule == TMatchRule::UsbId)
        value = UsbId(text, value);
    return {key->name, std::move(value), text};
}

bool PortPasses(const std::vector<TPortFilter>& filters, const TPortDescription& port)
{
    for (const TFilterKey& key : FilterKeys()) {
        bool given = false;
        bool passed = false;
        for (const TPortFilter& filter : filters) {
            if (filter.key != key.name)
                continue;
            given = true;
            passed = passed || Passes(key, filter.value, port);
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
