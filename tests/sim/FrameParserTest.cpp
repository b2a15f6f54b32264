/*
 * Feeds byte streams to a frame parser one byte at a time and checks which frames come out, how
 * many bytes count as stray and which time a frame carries. Feed gives nothing until the byte that
 * completes a frame, and TakeStrayCount hands over the count and sets it back to zero. Both the
 * command tables and the timing test rely on the parser keeping a partial frame between calls.
 */
#include <gtest/gtest.h>

#include "sim/FrameParser.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = TFrameParser::Clock;

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<Bytes> frames;
    // Each byte ends up in a frame, in this count, or in a frame still unfinished at the end of
    // the stream.
    std::size_t stray;
};

class FrameStreams : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameStreams, YieldTheFramesAndCountTheRest)
{
    const StreamCase& c = GetParam();
    TFrameParser parser;
    std::vector<Bytes> frames;
    for (const auto byte : c.stream)
        if (auto frame = parser.Feed(byte, Clock::now()))
            frames.push_back(frame->bytes);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(parser.TakeStrayCount(), c.stray);
    EXPECT_EQ(parser.TakeStrayCount(), 0u);
}

const Bytes kRead = {0xAA, 0xFA, 0xE1};

// The command byte fixes the length: 0xE1 completes a frame of 3 bytes, while 0xD2 and 0x1E are
// followed by four value bytes, 7 in all, so sync bytes inside a value are data. For AA FA AA FA
// E1 the third byte starts a new frame: the first two are stray and the last three form the read
// frame.
INSTANTIATE_TEST_SUITE_P(Sim, FrameStreams,
    testing::Values(
        StreamCase{"ReadFrame", kRead, {kRead}, 0},
        StreamCase{"WriteFrameWhoseValueLooksLikeSync", {0xAA, 0xFA, 0xD2, 0xAA, 0xFA, 0xE1, 0xAA},
            {{0xAA, 0xFA, 0xD2, 0xAA, 0xFA, 0xE1, 0xAA}}, 0},
        StreamCase{"LeadingNoise", {0x00, 0x11, 0xAA, 0xFA, 0xE1}, {kRead}, 2},
        StreamCase{"DoubledFirstSync", {0xAA, 0xAA, 0xFA, 0xE1}, {kRead}, 1},
        StreamCase{"BrokenSecondSync", {0xAA, 0x00, 0xAA, 0xFA, 0xE1}, {kRead}, 2},
        StreamCase{"UnknownCommand", {0xAA, 0xFA, 0x77, 0xAA, 0xFA, 0xE1}, {kRead}, 3},
        StreamCase{"SyncWhereTheCommandBelongs", {0xAA, 0xFA, 0xAA, 0xFA, 0xE1}, {kRead}, 2},
        StreamCase{"BackToBack", {0xAA, 0xFA, 0xE1, 0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x25, 0x80},
            {kRead, {0xAA, 0xFA, 0x1E, 0x00, 0x00, 0x25, 0x80}}, 0},
        StreamCase{"OnlyNoise", {0x4F, 0x4B, 0x0D, 0x0A}, {}, 4},
        StreamCase{"UnfinishedFrameIsNotStrayYet", {0xAA, 0xFA, 0xC3, 0x00}, {}, 0}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(FrameParser, TimesAFrameByItsFirstByteAndDropsAPartOnReset)
{
    TFrameParser parser;
    const auto first = Clock::now();
    const auto later = first + std::chrono::milliseconds(5);
    EXPECT_FALSE(parser.Feed(0xAA, first));
    EXPECT_FALSE(parser.Feed(0xFA, later));
    const auto frame = parser.Feed(0xE1, later);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->firstByteAt, first);

    parser.Feed(0xAA, later);
    parser.Feed(0xFA, later);
    parser.Feed(0xD2, later);
    parser.Reset();
    // The three bytes held for the unfinished 0xD2 frame become stray on Reset. Without it the
    // next AA FA E1 would be taken as value bytes and yield no frame.
    EXPECT_EQ(parser.TakeStrayCount(), 3u);
    EXPECT_TRUE(parser.Feed(0xAA, later) == std::nullopt);
    EXPECT_TRUE(parser.Feed(0xFA, later) == std::nullopt);
    EXPECT_TRUE(parser.Feed(0xE1, later));
}

}  // namespace
