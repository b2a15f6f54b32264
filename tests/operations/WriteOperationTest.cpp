#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"
#include "protocol/ChannelPlan.h"
#include "serial/EComPort.h"
#include "tests/support/OperationFixture.h"

namespace {

using WriteOperationTest = OperationTest;

Bytes WriteFrame(std::uint8_t command, std::uint32_t value)
{
    return {0xAA, 0xFA, command, static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}


struct AckCase {
    const char* name;
    std::vector<std::optional<Bytes>> answers;  // to the three frames; nullopt: silence
    const char* status;
    bool frequencyAcknowledged;  // what the write returns of the first two answers
    bool pairedRateAcknowledged;
    friend void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }
};

class WriteAcknowledgements : public OperationTest, public testing::WithParamInterface<AckCase> {};

TEST_P(WriteAcknowledgements, OnlyTheFirstTwoAreJudged)
{
    ReadFirst();
    for (const auto& answer : GetParam().answers)
        module.QueueAnswer(answer, /*applyWrites=*/true);
    view.rateIndex = 1;  // 2400, the read ran at 1200

    WriteOperation(port, view, state);

    EXPECT_EQ(view.status, GetParam().status);
    const auto heard = HeardFrames(4);
    ASSERT_EQ(heard.size(), 4u) << "all three frames go out whatever the answers";
    for (std::size_t i = 1; i < heard.size(); ++i)
        EXPECT_EQ(heard[i].lineSpeed, 1200u) << "frame " << i << " at the old speed";
    // The speed is switched whatever the outcome.
    EXPECT_EQ(port.BaudRate(), br2400);
    EXPECT_EQ(module.LineSpeed(), 2400u);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"status:Proszę czekać...", "repaint", "repaint",
                                                    std::string("status:") + GetParam().status, "repaint"}));
}

// What the write returns: each judged answer on its own, the third as it arrived, and the
// outcome the window shows.
TEST_P(WriteAcknowledgements, ReturnEachAnswer)
{
    const AckCase& c = GetParam();
    ReadFirst();
    for (const auto& answer : c.answers)
        module.QueueAnswer(answer, /*applyWrites=*/true);

    const TWriteResult result = WriteOperation(port, view, state);

    EXPECT_EQ(result.frequencyAcknowledged, c.frequencyAcknowledged);
    EXPECT_EQ(result.pairedRateAcknowledged, c.pairedRateAcknowledged);
    EXPECT_EQ(result.serialRateReply, c.answers[2].value_or(Bytes{}));
    EXPECT_EQ(result.succeeded, view.status == "Zapis udany.");
    EXPECT_EQ(result.succeeded, std::string(c.status) == "Zapis udany.");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WriteAcknowledgements,
    testing::Values(AckCase{"AllAcknowledged", {kOk, kOk, kOk}, "Zapis udany.", true, true},
                    AckCase{"Silent", {std::nullopt, std::nullopt, std::nullopt}, "Zapis nieudany!", false, false},
                    AckCase{"ThirdSilent", {kOk, kOk, std::nullopt}, "Zapis udany.", true, true},
                    AckCase{"ThirdWrong", {kOk, kOk, kNo}, "Zapis udany.", true, true},
                    AckCase{"FirstWrong", {kNo, kOk, kOk}, "Zapis nieudany!", false, true},
                    AckCase{"SecondWrong", {kOk, kNo, kOk}, "Zapis nieudany!", true, false},
                    AckCase{"SecondSilent", {kOk, std::nullopt, kOk}, "Zapis nieudany!", true, false},
                    AckCase{"FirstWithoutLineFeed", {Bytes{'O', 'K', '\r'}, kOk, kOk}, "Zapis nieudany!", false, true},
                    AckCase{"FirstLowerCase", {Bytes{'o', 'k', '\r', '\n'}, kOk, kOk}, "Zapis nieudany!", false, true}),
    [](const testing::TestParamInfo<AckCase>& info) { return info.param.name; });

// The window never offers this; should it come, only the channel goes out and the write fails.
TEST_F(WriteOperationTest, WithoutARateOnlyTheChannelGoesOutAndTheWriteFails)
{
    ReadFirst();
    module.ClearHeard();
    view.rateIndex = -1;

    const TWriteResult result = WriteOperation(port, view, state);

    EXPECT_TRUE(result.frequencyAcknowledged);
    EXPECT_FALSE(result.pairedRateAcknowledged);
    EXPECT_TRUE(result.serialRateReply.empty());
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(view.status, "Zapis nieudany!");
    EXPECT_EQ(HeardFrames(1).size(), 1u);
    EXPECT_EQ(port.BaudRate(), br1200) << "no rate to switch to";
}

TEST_F(WriteOperationTest, FramesTravelAtTheOldSpeedAndThePortThenMovesToTheNewRate)
{
    ReadFirst();
    module.ClearHeard();
    view.rateIndex = 3;  // 9600 picked after the read at 1200
    view.channelIndex = 4;

    WriteOperation(port, view, state);

    EXPECT_EQ(view.status, "Zapis udany.");
    const auto heard = HeardFrames(3);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].bytes, WriteFrame(0xD2, 416000000));
    EXPECT_EQ(heard[1].bytes, WriteFrame(0xC3, 19200));
    EXPECT_EQ(heard[2].bytes, WriteFrame(0x1E, 9600));
    for (const auto& frame : heard)
        EXPECT_EQ(frame.lineSpeed, 1200u);
    EXPECT_EQ(port.BaudRate(), br9600);
    EXPECT_EQ(module.LineSpeed(), 9600u);
    EXPECT_EQ(module.Frequency(), 416000000u);
    EXPECT_EQ(module.PairedRate(), 19200u);
    EXPECT_EQ(module.SerialRate(), 9600u);
    // The buffer keeps the last frame in 0-6 and the read's reply beyond.
    EXPECT_EQ(Bytes(state.IOBuffer.begin(), state.IOBuffer.begin() + 7), WriteFrame(0x1E, 9600));
}

TEST_F(WriteOperationTest, SilentModuleStillGetsEveryFrameAndThePortStillMoves)
{
    ReadFirst();
    module.ClearHeard();
    module.SetFault(TSimulatedModule::Fault::Silent);
    view.rateIndex = 2;

    WriteOperation(port, view, state);

    EXPECT_EQ(view.status, "Zapis nieudany!");
    EXPECT_EQ(HeardFrames(3).size(), 3u);
    EXPECT_EQ(port.BaudRate(), br4800);
    EXPECT_EQ(module.LineSpeed(), 4800u);
}

TEST_F(WriteOperationTest, FirstFrameForTheEndChannelsByteForByte)
{
    struct Case {
        int index;
        Bytes frame;
    };
    const Case cases[] = {
        {0, {0xAA, 0xFA, 0xD2, 0x18, 0xAD, 0x23, 0x80}},
        {80, {0xAA, 0xFA, 0xD2, 0x1B, 0x0F, 0x7D, 0x80}},
    };
    ReadFirst();
    for (const Case& c : cases) {
        module.ClearHeard();
        view.channelIndex = c.index;
        WriteOperation(port, view, state);
        const auto heard = HeardFrames(3);
        ASSERT_EQ(heard.size(), 3u);
        EXPECT_EQ(heard[0].bytes, c.frame);
    }
}

TEST_F(WriteOperationTest, FrequencyBetweenChannelsIsWrittenBackAsTheNominalOne)
{
    module.SetFrequency(414499999);
    ReadFirst();
    ASSERT_EQ(view.channelIndex, 0);
    module.ClearHeard();

    WriteOperation(port, view, state);

    const auto heard = HeardFrames(3);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].bytes, WriteFrame(0xD2, 414000000));
    EXPECT_EQ(module.Frequency(), 414000000u);
}

TEST_F(WriteOperationTest, ExtraBytesAfterOneAcknowledgementAreTheFirstTheNextReadReceives)
{
    ReadFirst();
    Bytes first = kOk;
    first.insert(first.end(), kNo.begin(), kNo.end());
    module.QueueAnswer(first, true);
    module.QueueAnswer(kOk, true);
    module.QueueAnswer(kOk, true);

    WriteOperation(port, view, state);

    // The second read got "NO\r\n" left over from the first answer; the third got the second's "OK".
    EXPECT_EQ(view.status, "Zapis nieudany!");
    EXPECT_EQ(state.AckBuffer, (TAckBuffer{'O', 'K', '\r', '\n'}));
}

TEST_F(WriteOperationTest, HangUpBetweenFramesStopsTheWriteAndTheFailureReachesTheCaller)
{
    ReadFirst();
    module.ClearHeard();
    view.rateIndex = 3;
    // The repaint after the first exchange is the moment between two frames.
    view.onRepaint = [&](int n) {
        if (n == 2)
            module.HangUp();
    };

    EXPECT_THROW(WriteOperation(port, view, state), EComPort);

    EXPECT_EQ(module.Heard().size(), 1u) << "later frames are not sent";
    EXPECT_EQ(port.BaudRate(), br1200) << "the speed is not switched";
    EXPECT_EQ(view.status, "Proszę czekać...");
}

TEST_F(WriteOperationTest, WriteOnAClosedPortSendsNothing)
{
    view.channelIndex = 3;
    try {
        WriteOperation(port, view, state);
        FAIL() << "no EComPort";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "Port Not Open");
    }
    EXPECT_TRUE(module.Heard().empty());
    EXPECT_EQ(view.status, "Proszę czekać...");
}

// A technician's session: read at 1200, write channel 5 with 9600, read again at 9600.
TEST_F(WriteOperationTest, WholeSessionMovesTheModuleAndTheToolTogether)
{
    ReadFirst();
    Idle();
    view.channelIndex = 4;
    view.rateIndex = 3;
    WriteOperation(port, view, state);
    ASSERT_EQ(view.status, "Zapis udany.");
    Idle();

    view.channelIndex = -1;
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt udany.");
    EXPECT_EQ(view.channelIndex, 4);
    EXPECT_EQ(HeardFrames(5).back().lineSpeed, 9600u);

    view.rateIndex = 0;  // the module no longer listens at 1200
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, "Odczyt nieudany!");
}

TEST_F(WriteOperationTest, FailedWriteThenAGoodOneShowsSuccess)
{
    ReadFirst();
    for (const Bytes& answer : {kNo, kOk, kOk, kOk, kOk, kOk})
        module.QueueAnswer(answer, /*applyWrites=*/true);

    WriteOperation(port, view, state);
    ASSERT_EQ(view.status, "Zapis nieudany!");
    Idle();
    WriteOperation(port, view, state);

    EXPECT_EQ(view.status, "Zapis udany.") << "the failure of the first write was not cleared";
    EXPECT_FALSE(state.Failure);
}

// What each frame puts on the line, as the module heard it: 3 bytes for the read frame, 7 for
// each write frame, and not one byte besides.
TEST_F(WriteOperationTest, EachFramePutsItsOwnLengthOnTheLineAndNothingElse)
{
    ReadOperation(port, view, state);
    ASSERT_EQ(view.status, "Odczyt udany.");
    Idle();
    WriteOperation(port, view, state);
    ASSERT_EQ(view.status, "Zapis udany.");

    const auto heard = HeardFrames(4);
    ASSERT_EQ(heard.size(), 4u);
    const std::size_t lengths[] = {3, 7, 7, 7};
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i].bytes.size(), lengths[i]) << "frame " << i;
    EXPECT_EQ(module.StrayBytes(), 0u);
}

// Every answer comes 1100 ms after its frame, after the read that waited for it has ended: the
// first exchange gets nothing, and the second reads the first's acknowledgement. A match there
// does not make up for the first.
TEST_F(WriteOperationTest, AcknowledgementsAfterTheTimeOutFailTheWrite)
{
    ReadFirst();
    module.SetLateDelay(std::chrono::milliseconds(1100));
    module.SetFault(TSimulatedModule::Fault::LateReply);

    WriteOperation(port, view, state);

    EXPECT_EQ(view.status, "Zapis nieudany!");
}

}  // namespace
