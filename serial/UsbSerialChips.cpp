#include "serial/UsbSerialChips.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

constexpr TUsbSerialChip kChips[] = {
    {"0403", "6001", "FT232R"},  {"0403", "6010", "FT2232"},  {"0403", "6011", "FT4232H"},
    {"0403", "6014", "FT232H"},  {"0403", "6015", "FT231X"},  {"10c4", "ea60", "CP210x"},
    {"10c4", "ea70", "CP2105"},  {"10c4", "ea71", "CP2108"},  {"1a86", "7523", "CH340"},
    {"1a86", "7522", "CH340K"},  {"1a86", "5523", "CH341"},   {"1a86", "55d3", "CH343"},
    {"1a86", "55d4", "CH9102"},  {"067b", "2303", "PL2303"},  {"067b", "23a3", "PL2303GC"},
    {"067b", "23b3", "PL2303GB"}, {"067b", "23c3", "PL2303GT"}, {"067b", "23d3", "PL2303GL"},
    {"067b", "23e3", "PL2303GE"}, {"067b", "23f3", "PL2303GS"},
};

bool SameHex(const std::string& id, const char* known)
{
    return std::equal(id.begin(), id.end(), known, known + std::char_traits<char>::length(known),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

const TUsbSerialChip* UsbSerialChip(const std::string& vendorId, const std::string& productId)
{
    const auto chip = std::find_if(std::begin(kChips), std::end(kChips), [&](const TUsbSerialChip& candidate) {
        return SameHex(vendorId, candidate.vendorId) && SameHex(productId, candidate.productId);
    });
    return chip == std::end(kChips) ? nullptr : chip;
}
