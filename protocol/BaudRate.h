#pragma once

#include <cstdint>

// Line speeds of the port object, by position. Shared by the rate table and the serial layer.
enum TBaudRate : int {
    brCustom,
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000,
};

inline constexpr int kBaudRateCount = 16;

// Bits per second of a table speed; brCustom yields `customRate`.
constexpr std::uint32_t BaudRateToBitsPerSecond(TBaudRate rate, std::uint32_t customRate = 9600)
{
    constexpr std::uint32_t table[kBaudRateCount] = {
        0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000,
    };
    return rate == brCustom ? customRate : table[rate];
}
