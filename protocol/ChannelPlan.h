#pragma once

#include <cstdint>

inline constexpr std::uint32_t kBandLow = 414000000;
inline constexpr std::uint32_t kBandHigh = 454000000;
inline constexpr std::uint32_t kChannelSpacing = 500000;
inline constexpr int kChannelCount = 81;

bool IsInBand(std::uint32_t frequency);
// Only meaningful for an in-band frequency. The quotient passes through a single-precision
// float, so the 16 frequencies 1 Hz below the nominal ones of indexes 65-80 round up.
int ChannelIndexFromFrequency(std::uint32_t frequency);
std::uint32_t FrequencyFromChannelIndex(int index);
