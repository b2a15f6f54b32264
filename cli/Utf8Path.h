#pragma once

#include <filesystem>
#include <string>

// A path from the UTF-8 the program works in: Windows' own paths are UTF-16, and a plain string
// would be read in the ANSI code page there.
inline std::filesystem::path PathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8OfPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
