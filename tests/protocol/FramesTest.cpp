#include <gtest/gtest.h>

#include <vector>

#include "protocol/Frames.h"

namespace {

TIOBuffer Filled(std::uint8_t value)
{
    TIOBuffer b;
    b.fill(value);
    return b;
}

struct WorkedFrame {
    const char* name;
    std::uint8_t command;
    std::uint32_t value;
    std::vector<std::uint8_t> bytes;
};

class WorkedFrames : public testing::TestWithParam<WorkedFrame> {};

TEST_P(WorkedFrames, BuildsTheBytesAndLeavesTheRestOfTheBuffer)
{
    const WorkedFrame& f = GetParam();
    TIOBuffer buffer = Filled(0x5A);
    BuildWriteFrame(buffer, f.command, f.value);
    ASSERT_EQ(f.bytes.size(), static_cast<std::size_t>(kWriteFrameLength));
    for (int i = 0; i < kWriteFrameLength; ++i)
        EXPECT_EQ(buffer[i], f.bytes[i]) << "position " << i;
    for (std::size_t i = kWriteFrameLength; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0x5A) << "position " << i << " was touched";
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, WorkedFrames,
    testing::Values(
        WorkedFrame{"Channel1", cmdWriteFrequency, 414000000, {0xAA, 0xFA, 0xD2, 0x18, 0xAD, 0x23, 0x80}},
        WorkedFrame{"Channel81", cmdWriteFrequency, 454000000, {0xAA, 0xFA, 0xD2, 0x1B, 0x0F, 0x7D, 0x80}},
        WorkedFrame{"Paired9600", cmdWritePairedRate, 9600, {0xAA, 0xFA, 0xC3, 0x00, 0x00, 0x25, 0x80}},
        WorkedFrame{"Paired19200", cmdWritePairedRate, 19200, {0xAA, 0xFA, 0xC3, 0x00, 0x00, 0x4B, 0x00}},
        WorkedFrame{"Serial1200", cmdWriteSerialRate, 1200, {0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x04, 0xB0}},
        WorkedFrame{"Serial2400", cmdWriteSerialRate, 2400, {0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x09, 0x60}},
        WorkedFrame{"Serial4800", cmdWriteSerialRate, 4800, {0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x12, 0xC0}},
        WorkedFrame{"Serial9600", cmdWriteSerialRate, 9600, {0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x25, 0x80}},
        WorkedFrame{"TopBitSet", cmdWriteFrequency, 0xFEDCBA98u, {0xAA, 0xFA, 0xD2, 0xFE, 0xDC, 0xBA, 0x98}}),
    [](const testing::TestParamInfo<WorkedFrame>& info) { return info.param.name; });

TEST(ReadFrame, IsAaFaE1AndLeavesPositionsThreeOnward)
{
    TIOBuffer buffer = Filled(0x77);
    BuildReadFrame(buffer);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[1], 0xFA);
    EXPECT_EQ(buffer[2], 0xE1);
    for (std::size_t i = 3; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0x77) << "position " << i;
}

TEST(DecodeFrequency, IsBigEndianUnsignedOverTheFirstFourBytes)
{
    struct Case {
        std::array<std::uint8_t, 4> head;
        std::uint32_t frequency;
    };
    const Case cases[] = {
        {{0x18, 0xAD, 0x23, 0x80}, 414000000},
        {{0x1B, 0x0F, 0x7D, 0x80}, 454000000},
        {{0x00, 0x00, 0x00, 0x00}, 0},
        {{0xAA, 0xFA, 0xE1, 0x00}, 2868568320u},  // a silent module leaves the frame in place
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        TIOBuffer buffer = Filled(0xEE);  // bytes 4-15 are never looked at
        std::copy(c.head.begin(), c.head.end(), buffer.begin());
        EXPECT_EQ(DecodeFrequency(buffer), c.frequency);
    }
}

TEST(IsAcknowledgement, MatchesOnlyOkCrLfInOrder)
{
    EXPECT_TRUE(IsAcknowledgement({0x4F, 0x4B, 0x0D, 0x0A}));
    const TAckBuffer rejected[] = {
        {0x4F, 0x4B, 0x0D, 0x00},  // cut short after three bytes
        {0x00, 0x00, 0x00, 0x00},  // no reply
        {0x4B, 0x4F, 0x0D, 0x0A},  // other order
        {0x6F, 0x6B, 0x0D, 0x0A},  // lower case
        {0x4F, 0x4B, 0x0A, 0x0D},
        {0x4E, 0x4F, 0x0D, 0x0A},  // "NO\r\n"
    };
    for (const TAckBuffer& bytes : rejected)
        EXPECT_FALSE(IsAcknowledgement(bytes));
}

}  // namespace
