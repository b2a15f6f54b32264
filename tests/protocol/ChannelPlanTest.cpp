#include <gtest/gtest.h>

#include <set>

#include "protocol/ChannelPlan.h"

namespace {

TEST(Band, BothEndsIncludedAndComparedUnsigned)
{
    EXPECT_TRUE(IsInBand(414000000));
    EXPECT_TRUE(IsInBand(454000000));
    EXPECT_FALSE(IsInBand(413999999));
    EXPECT_FALSE(IsInBand(454000001));
    EXPECT_FALSE(IsInBand(0));
    EXPECT_FALSE(IsInBand(2868568320u));
    EXPECT_FALSE(IsInBand(0xFFFFFFFFu));
}

TEST(ChannelIndexFromFrequency, NamedCases)
{
    struct Case {
        std::uint32_t frequency;
        int index;
    };
    const Case cases[] = {
        {414000000, 0},  {414499999, 0},  {414500000, 1},  {445999999, 63}, {446499998, 64},
        {446499999, 65}, {453999999, 80}, {454000000, 80}, {433000000, 38},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelIndexFromFrequency(c.frequency), c.index) << c.frequency << " Hz";
}

// Over the whole band the result is the integer quotient, except exactly 1 Hz below the
// nominal frequency of indexes 65 to 80, where the single-precision quotient rounds up.
TEST(ChannelIndexFromFrequency, SweepOfTheWholeBandDiffersOnlyAtTheSixteenKnownFrequencies)
{
    std::set<std::uint32_t> expected;
    for (std::uint32_t n = 65; n <= 80; ++n)
        expected.insert(kBandLow + kChannelSpacing * n - 1);

    std::set<std::uint32_t> differing;
    for (std::uint32_t f = kBandLow; f <= kBandHigh; ++f) {
        const int index = ChannelIndexFromFrequency(f);
        const int quotient = static_cast<int>((f - kBandLow) / kChannelSpacing);
        if (index != quotient) {
            differing.insert(f);
            ASSERT_EQ(index, quotient + 1) << f << " Hz";
        }
    }
    EXPECT_EQ(differing, expected);
}

TEST(FrequencyFromChannelIndex, NominalFrequencies)
{
    EXPECT_EQ(FrequencyFromChannelIndex(0), 414000000u);
    EXPECT_EQ(FrequencyFromChannelIndex(1), 414500000u);
    EXPECT_EQ(FrequencyFromChannelIndex(80), 454000000u);
    for (int i = 0; i < kChannelCount; ++i)
        EXPECT_EQ(ChannelIndexFromFrequency(FrequencyFromChannelIndex(i)), i);
}

}  // namespace
