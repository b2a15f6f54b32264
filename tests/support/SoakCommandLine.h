#pragma once

#include <cstdlib>

// The numeric arguments of both soak programs (the Linux port object's and the Windows one's
// under Wine).

// `text` as a whole decimal number within [low, high].
inline bool ParseCount(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}
