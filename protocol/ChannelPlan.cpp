#include "protocol/ChannelPlan.h"

bool IsInBand(std::uint32_t frequency)
{
    return frequency >= kBandLow && frequency <= kBandHigh;
}

int ChannelIndexFromFrequency(std::uint32_t frequency)
{
    const double d = static_cast<double>(frequency - kBandLow);
    // The module's channel numbers have always been derived through a 32-bit float; keep it.
    const float q = static_cast<float>(d / kChannelSpacing);
    return static_cast<int>(q);
}

std::uint32_t FrequencyFromChannelIndex(int index)
{
    return kChannelSpacing * static_cast<std::uint32_t>(index) + kBandLow;
}
