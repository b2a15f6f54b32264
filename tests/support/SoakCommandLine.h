#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// What both soak programs (the Linux port object's and the Windows one's under Wine) share:
// their numeric arguments and the tallies they print.

// `text` as a whole decimal number within [low, high].
inline bool ParseCount(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

inline void PrintTally(const char* title, const std::map<std::string, int>& tally)
{
    std::printf("%s:\n", title);
    for (const auto& [name, count] : tally)
        std::printf("  %7d  %s\n", count, name.c_str());
}
