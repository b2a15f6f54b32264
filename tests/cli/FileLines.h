#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The lines of a file the program wrote, without their line ends; none for a missing file.
inline std::vector<std::string> LinesOfFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}
