/*
 * Reads the whole file at construction and afterwards answers from memory, as a list of devices
 * and as a registry-like enumeration of ports. Both views come from the same entries in file
 * order, so they agree.
 */
#include "cli/windows/FakeDevicesFile.h"

#include <fstream>

namespace {

std::vector<std::string> TabFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    // Missing fields become empty and those past the sixth are dropped, so the constructor can
    // index 0 to 5: "COM3", a tab and "X" give two values and four empty strings.
    fields.resize(6);
    return fields;
}

}  // namespace

TFakeDevicesFile::TFakeDevicesFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves the carriage return of a Windows line end in place; it would
        // otherwise stay in the last field, or make a blank line look filled.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string> fields = TabFields(line);
        devices_.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
}

TPortValueStatus TFakeDevicesFile::GetValue(std::size_t index, TPortValue& value)
{
    // This ends the enumeration; with no entries it is the answer to index 0 already.
    if (index >= devices_.size())
        return TPortValueStatus::NoMoreItems;
    value.Name = "\\Device\\Fake" + std::to_string(index);
    // The data carries a closing NUL, as string values in the registry usually do.
    value.Data = devices_[index].portName + '\0';
    return TPortValueStatus::Success;
}
