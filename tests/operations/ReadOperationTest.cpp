#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"
#include "protocol/Frames.h"
#include "serial/EComPort.h"
#include "tests/support/OperationFixture.h"
#include "tests/support/ProcessResources.h"

namespace {

using ReadOperationTest = OperationTest;

struct ReplyCase {
    const char* name;
    std::optional<Bytes> reply;  // nullopt: the module stays silent
    int channelIndex;            // -1: the read fails
    std::optional<std::uint32_t> frequency;  // what the read returns: none short of four bytes
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ReadReplies : public OperationTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ReadReplies, DecideTheOutcome)
{
    const ReplyCase& c = GetParam();
    module.QueueAnswer(c.reply);
    ReadOperation(port, view, state);

    if (c.channelIndex < 0) {
        EXPECT_EQ(view.status, "Odczyt nieudany!");
        EXPECT_EQ(view.channelIndex, -1) << "the selection is left as it was";
        EXPECT_EQ(view.calls, (std::vector<std::string>{"status:Proszę czekać...", "repaint", "selector:0",
                                                        "write:0", "status:Odczyt nieudany!", "repaint"}));
    } else {
        EXPECT_EQ(view.status, "Odczyt udany.");
        EXPECT_EQ(view.channelIndex, c.channelIndex);
        EXPECT_EQ(view.calls,
                  (std::vector<std::string>{"status:Proszę czekać...", "repaint",
                                            "channel:" + std::to_string(c.channelIndex), "selector:1", "write:1",
                                            "status:Odczyt udany.", "repaint"}));
    }
    const auto heard = HeardFrames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].bytes, (Bytes{0xAA, 0xFA, 0xE1}));
    EXPECT_EQ(heard[0].lineSpeed, 1200u);
}

// What the read returns: the bytes as they arrived, the frequency once its four bytes are in,
// and the channel only where the window shows one.
TEST_P(ReadReplies, ReturnWhatArrivedAndWhatWasDecided)
{
    const ReplyCase& c = GetParam();
    module.QueueAnswer(c.reply);
    const TReadResult result = ReadOperation(port, view, state);

    EXPECT_EQ(result.received, c.reply.value_or(Bytes{}));
    EXPECT_EQ(result.frequency, c.frequency);
    if (c.channelIndex < 0)
        EXPECT_EQ(result.channelIndex, std::nullopt);
    else
        EXPECT_EQ(result.channelIndex, c.channelIndex);
    EXPECT_EQ(result.Succeeded(), view.status == "Odczyt udany.");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ReadReplies,
    testing::Values(ReplyCase{"Silent", std::nullopt, -1, std::nullopt},
                    ReplyCase{"Channel1", Bytes{0x18, 0xAD, 0x23, 0x80, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, 414000000},
                    ReplyCase{"Channel81", Bytes{0x1B, 0x0F, 0x7D, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 80, 454000000},
                    ReplyCase{"AboveBand", Bytes{0x1B, 0x0F, 0x7D, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, 454000001},
                    ReplyCase{"OneHzBelowChannel66", FrequencyReply(446499999), 65, 446499999},
                    ReplyCase{"TwoHzBelowChannel66", FrequencyReply(446499998), 64, 446499998},
                    ReplyCase{"AllZero", Bytes(16, 0), -1, 0},
                    // Fewer than the frequency's four bytes, each in the band if judged with the
                    // frame's and the fresh buffer's bytes: 19 FA E1 00, 19 CF E1 00, 19 CF 0E 00.
                    ReplyCase{"SingleByte19", Bytes{0x19}, -1, std::nullopt},
                    ReplyCase{"TwoBytes", Bytes{0x19, 0xCF}, -1, std::nullopt},
                    ReplyCase{"ThreeBytes", Bytes{0x19, 0xCF, 0x0E}, -1, std::nullopt},
                    ReplyCase{"FourBytesOfChannel1", Bytes{0x18, 0xAD, 0x23, 0x80}, 0, 414000000}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

// A reply short of the frequency fails whatever the bytes it would be judged with: the
// fourth byte of an earlier full reply, or the zero a write leaves there. It still lands in
// the buffer over what was there.
struct ShortReplyCase {
    const char* name;
    bool writeBefore;  // a write after the first read, leaving 00 in position 3
    Bytes reply;
    friend void PrintTo(const ShortReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ShortReply : public OperationTest, public testing::WithParamInterface<ShortReplyCase> {};

TEST_P(ShortReply, FailsTheReadAndStillLandsInTheBuffer)
{
    const ShortReplyCase& c = GetParam();
    module.QueueAnswer(FrequencyReply(454000000));  // position 3 becomes 0x80
    ReadOperation(port, view, state);
    ASSERT_EQ(view.status, "Odczyt udany.");
    ASSERT_EQ(view.channelIndex, 80);
    if (c.writeBefore) {
        WriteOperation(port, view, state);
        ASSERT_EQ(view.status, "Zapis udany.");
        ASSERT_EQ(state.IOBuffer[3], 0x00);
    }
    TIOBuffer expected = state.IOBuffer;
    expected[0] = 0xAA;
    expected[1] = 0xFA;
    expected[2] = 0xE1;
    std::copy(c.reply.begin(), c.reply.end(), expected.begin());
    view.calls.clear();

    module.QueueAnswer(c.reply);
    ReadOperation(port, view, state);

    EXPECT_EQ(view.status, "Odczyt nieudany!");
    EXPECT_EQ(view.channelIndex, 80) << "the selection is left as it was";
    EXPECT_FALSE(view.selectorEnabled);
    EXPECT_FALSE(view.writeEnabled);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"status:Proszę czekać...", "repaint", "selector:0", "write:0",
                                                    "status:Odczyt nieudany!", "repaint"}));
    EXPECT_EQ(state.IOBuffer, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ShortReply,
    testing::Values(
        // Judged with the old 0x80 these would be channels 81 and 1.
        ShortReplyCase{"ThreeBytesAfterARead", false, Bytes{0x1B, 0x0F, 0x7D}},
        ShortReplyCase{"TwoBytesAfterARead", false, Bytes{0x18, 0xAD}},
        ShortReplyCase{"OneByteAfterARead", false, Bytes{0x19}},
        // Judged with the write's 0x00: 453,999,872 Hz, channel 80.
        ShortReplyCase{"ThreeBytesAfterAWrite", true, Bytes{0x1B, 0x0F, 0x7D}}),
    [](const testing::TestParamInfo<ShortReplyCase>& info) { return info.param.name; });

TEST_F(ReadOperationTest, ReturnsNoMoreThanTheSixteenBytesItAskedFor)
{
    Bytes reply = FrequencyReply(433000000);
    reply.insert(reply.end(), {0x1B, 0x0F, 0x7D, 0x81});
    module.QueueAnswer(reply);

    const TReadResult result = ReadOperation(port, view, state);

    EXPECT_EQ(result.received, Bytes(reply.begin(), reply.begin() + 16));
    EXPECT_EQ(result.channelIndex, 38);
}

// A short reply returns only its own bytes, not the frame or older bytes it left in the buffer.
TEST_F(ReadOperationTest, ShortReplyReturnsOnlyTheBytesThatArrived)
{
    ReadOperation(port, view, state);
    ASSERT_EQ(view.status, "Odczyt udany.");

    module.QueueAnswer(Bytes{0x1B, 0x0F, 0x7D});
    const TReadResult result = ReadOperation(port, view, state);

    EXPECT_EQ(result.received, (Bytes{0x1B, 0x0F, 0x7D}));
    EXPECT_EQ(result.frequency, std::nullopt);
    EXPECT_FALSE(result.Succeeded());
}

TEST_F(ReadOperationTest, FailedReadAfterASuccessfulOneKeepsTheSelectionButDisables)
{
    module.QueueAnswer(FrequencyReply(416000000));
    ReadOperation(port, view, state);
    ASSERT_EQ(view.channelIndex, 4);
    ASSERT_TRUE(view.writeEnabled);

    module.QueueAnswer(std::nullopt);
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt nieudany!");
    EXPECT_EQ(view.channelIndex, 4);
    EXPECT_FALSE(view.selectorEnabled);
    EXPECT_FALSE(view.writeEnabled);
}

TEST_F(ReadOperationTest, PortThatCannotBeOpenedChangesNothingAndTheFailureReachesTheCaller)
{
    port.SetPort((folder.Path() / "no-such-port").string());
    view.channelIndex = 7;
    view.selectorEnabled = view.writeEnabled = true;

    try {
        ReadOperation(port, view, state);
        FAIL() << "no EComPort";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.ErrorNumber(), CE_OpenFailed);
        EXPECT_EQ(e.SystemCode(), ENOENT);
    }
    EXPECT_EQ(view.calls, (std::vector<std::string>{"status:Proszę czekać...", "repaint"}));
    EXPECT_EQ(view.channelIndex, 7);
    EXPECT_TRUE(view.selectorEnabled && view.writeEnabled);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(state.IOBuffer, TIOBuffer{}) << "nothing was built or received";
}

TEST_F(ReadOperationTest, SecondReadOnAnOpenPortSetsTheSpeedAgainWithoutReopening)
{
    ReadOperation(port, view, state);
    ASSERT_EQ(view.status, "Odczyt udany.");

    // Were the port reopened, the link being gone would make the open fail.
    std::filesystem::remove(folder.Path() / "ttySIM");
    module.SetSerialRate(2400);
    view.rateIndex = 1;
    ReadOperation(port, view, state);

    EXPECT_EQ(view.status, "Odczyt udany.");
    const auto heard = HeardFrames(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].lineSpeed, 2400u);
    EXPECT_EQ(port.BaudRate(), br2400);
}

TEST_F(ReadOperationTest, LateRemainderOfAnEarlierReplyIsDrainedWhileIdle)
{
    // 16 bytes for the read, then four that would decode above the band if they were read first.
    Bytes reply = FrequencyReply(433000000);
    reply.insert(reply.end(), {0x1B, 0x0F, 0x7D, 0x81});
    module.QueueAnswer(reply);
    ReadOperation(port, view, state);
    ASSERT_EQ(view.status, "Odczyt udany.");

    ASSERT_TRUE(sync.WaitForPost(std::chrono::seconds(5)));
    Idle();

    module.QueueAnswer(FrequencyReply(414000000));
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt udany.");
    EXPECT_EQ(view.channelIndex, 0);
}

TEST_F(ReadOperationTest, ReadAtARateTheModuleDoesNotUseFails)
{
    view.rateIndex = 3;  // 9600, the module runs at 1200
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt nieudany!");
    const auto heard = HeardFrames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].lineSpeed, 9600u);
}

TEST_F(ReadOperationTest, ReplyAfterTheTimeOutFailsTheReadAndIsDrainedWhileIdle)
{
    module.SetLateDelay(std::chrono::milliseconds(1200));
    module.SetFault(TSimulatedModule::Fault::LateReply);

    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt nieudany!");
    EXPECT_FALSE(view.writeEnabled);

    module.SetFault(TSimulatedModule::Fault::None);
    sync.IdleFor(std::chrono::milliseconds(600));  // the late answer arrives and is thrown away
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt udany.");
    EXPECT_EQ(view.channelIndex, 38);
}

}  // namespace
