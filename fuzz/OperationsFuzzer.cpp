// libFuzzer target: whole read and write operations, as the window runs them, against a module
// whose every answer, and the port's failures, come from the input. After each step the
// harness checks what the operations did with the port, the I/O buffer and the controls.
//
// The input is a sequence of steps (at most kMaxSteps), each a byte S and what the step takes:
//   S bits 0-1  with bits 5-7 below 6 as the higher bits (R = bits 0-1 + 4 * bits 5-7), the row
//               of the rate table the user has picked in ComboBox1: R % kRateCount
//   S bits 2-4  0-2: "Odczyt" (read); 3-4: "Zapis" (write); 5: pick the channel of the next
//               byte (% kChannelCount) if ComboBox2 is enabled, then "Zapis"; 6: pick the port
//               named by the next byte (% 3) in the port selector; 7: bytes arrive (a chunk) just
//               before the next operation, too late for the idle drain.
//               "Zapis" while the window has it disabled clicks "Odczyt", the one button enabled.
//   S bits 5-7  7: a byte F follows, and device call number F & 7 of this step fails; F >> 3
//               picks the failure (tables in FuzzLine.cpp). 6: after the step the line hangs up
//               while the window is idle, and the event thread reports it. Both pick among the
//               first four rows only.
// The module answers each frame with a chunk: a length byte (& 31), then that many bytes; bytes
// that one read leaves are the next read's first ones. The end of the input is a silent module.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzLine.h"
#include "operations/FormHandlers.h"
#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/WriteOperation.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/support/RecordingView.h"

namespace {

constexpr int kMaxSteps = 64;

// The rows and the number of channels are the table's (protocol/), so that a row added there
// is fuzzed too; what the frames and replies carry is written out here, so that the checks do
// not repeat the code they check.
constexpr int kRateChoices = 24;  // R's range
static_assert(kRateCount <= kRateChoices, "a step cannot pick every rate row");

constexpr std::uint32_t kLowestChannelHz = 414000000;
constexpr std::uint32_t kHighestChannelHz = 454000000;
constexpr std::uint32_t kChannelStepHz = 500000;
constexpr std::size_t kFrequencyBytes = 4;

constexpr std::array<std::uint8_t, 3> kReadFrame = {0xAA, 0xFA, 0xE1};
constexpr std::array<std::uint8_t, 4> kOk = {'O', 'K', '\r', '\n'};

constexpr const char* kWait = "Proszę czekać...";
constexpr const char* kReadOk = "Odczyt udany.";
constexpr const char* kReadFailed = "Odczyt nieudany!";
constexpr const char* kWriteOk = "Zapis udany.";
constexpr const char* kWriteFailed = "Zapis nieudany!";

constexpr const char* kPortNames[] = {"COM1", "COM2", "ttyUSB0"};

using TFrame = std::array<std::uint8_t, 7>;
using TCall = TFuzzLine::TCall;

TFrame WriteFrame(std::uint8_t command, std::uint32_t value)
{
    return {0xAA,
            0xFA,
            command,
            static_cast<std::uint8_t>(value >> 24),
            static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

// A status text as the recording view records it.
std::string Status(const char* text)
{
    return std::string("status:") + text;
}

std::uint32_t NominalHz(int channel)
{
    return kLowestChannelHz + kChannelStepHz * static_cast<std::uint32_t>(channel);
}

// The channel of an in-band frequency: the lower neighbour, except that 1 Hz below the nominal
// frequency of channel index 65 and up counts as that channel (the single-precision quotient
// rounds up there).
int ChannelOf(std::uint32_t hz)
{
    const std::uint32_t offset = hz - kLowestChannelHz;
    const std::uint32_t upper = (offset + 1) / kChannelStepHz;
    if ((offset + 1) % kChannelStepHz == 0 && upper >= 65)
        return static_cast<int>(upper);
    return static_cast<int>(offset / kChannelStepHz);
}

template <std::size_t N>
bool Equal(const std::vector<std::uint8_t>& bytes, const std::array<std::uint8_t, N>& expected)
{
    return bytes.size() == N && std::equal(bytes.begin(), bytes.end(), expected.begin());
}

void CheckMessage(const EComPort& failure)
{
    std::string expected = EComPort::Text(failure.ErrorNumber());
    if (failure.ErrorNumber() == CE_PortNotOpen)
        FUZZ_CHECK(failure.SystemCode() == -1);
    else
        expected += " (Error: " + std::to_string(failure.SystemCode()) + ")";
    FUZZ_CHECK(failure.what() == expected);
}

// The device calls made, against those expected in order: all of them after a normal end; after
// an EComPort, the expected ones up to the failing call, which raised exactly that failure.
void CheckDeviceCalls(std::span<const TFuzzLine::TRecord> records, const std::vector<TCall>& expected,
                      const std::optional<EComPort>& failure)
{
    FUZZ_CHECK(records.size() <= expected.size());
    // A transfer on a closed port is refused by the port object itself, before the device: the
    // calls before it went through, and the refused one is the next expected.
    if (failure && failure->ErrorNumber() == CE_PortNotOpen) {
        FUZZ_CHECK(records.size() < expected.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            FUZZ_CHECK(records[i].Call == expected[i] && !records[i].Failure);
        CheckMessage(*failure);
        return;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(records[i].Call == expected[i]);
        FUZZ_CHECK(records[i].Failure.has_value() == (failure && i + 1 == records.size()));
    }
    if (!failure) {
        FUZZ_CHECK(records.size() == expected.size());
        return;
    }
    FUZZ_CHECK(!records.empty());
    FUZZ_CHECK(records.back().Failure->Number == failure->ErrorNumber());
    FUZZ_CHECK(records.back().Failure->SystemCode == failure->SystemCode());
    CheckMessage(*failure);
}

// One run of the program: the window's controls, the port object on its line, the module state.
class TSession {
public:
    explicit TSession(TFuzzInput& input) : input_(input), line_(input) { port_.SetSyncTarget(&line_); }

    bool RunStep();

private:
    struct TBefore {
        TIOBuffer ioBuffer;
        int rateIndex;
        int channel;
        bool selectorEnabled;
        bool writeEnabled;
        std::string status;
        TBaudRate storedSpeed;
        bool open;
        TBaudRate lineSpeed;
        std::size_t records;
        std::size_t viewCalls;
    };

    TBefore Snapshot() const;
    std::span<const TFuzzLine::TRecord> RecordsSince(const TBefore& before) const;
    std::vector<std::string> ViewCallsSince(const TBefore& before) const;
    void CheckControlsUntouched(const TBefore& before) const;

    template <typename Operation>
    std::optional<EComPort> Attempt(Operation operation);

    void Read();
    void Write();
    void WriteIfEnabled();
    void PickPort(std::uint8_t choice);
    void HangUpWhileIdle();

    TFuzzInput& input_;
    TFuzzLine line_;  // declared before the port, which uses it to the end
    TComPort port_;
    TRecordingView view_;  // the window's controls, with the user's picks
    TModuleState state_;
};

bool TSession::RunStep()
{
    if (input_.AtEnd())
        return false;
    const std::uint8_t step = input_.Byte();
    const int high = step >> 5;
    const bool hangUpWhileIdle = high == 6;
    view_.rateIndex = ((step & 3) + (high < 6 ? 4 * high : 0)) % kRateCount;
    if (high == 7) {
        const std::uint8_t fault = input_.Byte();
        line_.ArmFailure(fault & 7, static_cast<std::uint8_t>(fault >> 3));
    }

    bool idleDrain = true;
    switch ((step >> 2) & 7) {
    case 0:
    case 1:
    case 2: Read(); break;
    case 3:
    case 4: WriteIfEnabled(); break;
    case 5: {
        const int channel = input_.Byte() % kChannelCount;
        if (view_.selectorEnabled)
            view_.channelIndex = channel;
        WriteIfEnabled();
        break;
    }
    case 6: PickPort(input_.Byte()); break;
    case 7:
        line_.ReceiveStray();
        idleDrain = false;
        break;
    }
    line_.Disarm();
    // Back in the window's message loop: what arrives while idle is read and thrown away.
    if (idleDrain)
        port_.HandleEvents(evRxChar);
    if (hangUpWhileIdle)
        HangUpWhileIdle();
    return true;
}

// The event thread's report of a hang-up, served while the window is idle: the port lets go of
// the device without a device call, and the window shows nothing.
void TSession::HangUpWhileIdle()
{
    const TBefore before = Snapshot();
    port_.HandleEvents(evHangUp);
    FUZZ_CHECK(!line_.IsOpen());
    FUZZ_CHECK(RecordsSince(before).empty());
    FUZZ_CHECK(ViewCallsSince(before).empty());
}

TSession::TBefore TSession::Snapshot() const
{
    return {state_.IOBuffer,
            view_.rateIndex,
            view_.channelIndex,
            view_.selectorEnabled,
            view_.writeEnabled,
            view_.status,
            port_.BaudRate(),
            line_.IsOpen(),
            line_.Speed(),
            line_.Records().size(),
            view_.calls.size()};
}

std::span<const TFuzzLine::TRecord> TSession::RecordsSince(const TBefore& before) const
{
    return std::span(line_.Records()).subspan(before.records);
}

std::vector<std::string> TSession::ViewCallsSince(const TBefore& before) const
{
    const auto& calls = view_.calls;
    return {calls.begin() + static_cast<std::ptrdiff_t>(before.viewCalls), calls.end()};
}

// An EComPort leaves the window showing "Proszę czekać..." and every control as it was.
void TSession::CheckControlsUntouched(const TBefore& before) const
{
    FUZZ_CHECK(view_.status == kWait);
    FUZZ_CHECK(view_.channelIndex == before.channel);
    FUZZ_CHECK(view_.selectorEnabled == before.selectorEnabled);
    FUZZ_CHECK(view_.writeEnabled == before.writeEnabled);
    const auto calls = ViewCallsSince(before);
    FUZZ_CHECK(!calls.empty() && calls.front() == Status(kWait));
    for (const std::string& call : calls)
        FUZZ_CHECK(call == "repaint" || call == Status(kWait));
}

template <typename Operation>
std::optional<EComPort> TSession::Attempt(Operation operation)
{
    try {
        operation();
    } catch (const EComPort& failure) {
        return failure;
    }
    return std::nullopt;
}

void TSession::Read()
{
    const TBefore before = Snapshot();
    const TRateRow& rate = kRateRows[static_cast<std::size_t>(before.rateIndex)];
    TReadResult result;
    const auto failure = Attempt([this, &result] { result = ReadOperation(port_, view_, state_); });

    std::vector<TCall> expected;
    if (!before.open)
        expected.push_back(TCall::Open);
    if (before.storedSpeed != rate.portSetting)
        expected.push_back(TCall::SetSpeed);
    expected.insert(expected.end(), {TCall::Write, TCall::Read});
    const auto records = RecordsSince(before);
    CheckDeviceCalls(records, expected, failure);

    // The frame goes out at the chosen rate (unless a refused speed change has left the line
    // behind the stored rate: assigning the same rate again does nothing). It is built at the
    // buffer's start and the reply lands over it: k bytes received overwrite positions 0 to k-1
    // and nothing else.
    TBaudRate lineSpeed = before.lineSpeed;
    TIOBuffer ioBuffer = before.ioBuffer;
    std::size_t received = 0;
    for (const TFuzzLine::TRecord& record : records) {
        switch (record.Call) {
        case TCall::Open:
            FUZZ_CHECK(record.Speed == before.storedSpeed);
            lineSpeed = record.Speed;
            break;
        case TCall::SetSpeed:
            FUZZ_CHECK(record.Speed == rate.portSetting);
            lineSpeed = record.Speed;
            break;
        case TCall::Write:
            FUZZ_CHECK(record.Buffer == state_.IOBuffer.data() && record.Count == 3);
            FUZZ_CHECK(Equal(record.Bytes, kReadFrame));
            FUZZ_CHECK(record.Speed == lineSpeed);
            FUZZ_CHECK(lineSpeed == rate.portSetting || before.storedSpeed == rate.portSetting);
            std::copy(kReadFrame.begin(), kReadFrame.end(), ioBuffer.begin());
            break;
        case TCall::Read:
            FUZZ_CHECK(record.Buffer == state_.IOBuffer.data() && record.Count == 16);
            FUZZ_CHECK(record.Bytes.size() <= ioBuffer.size());
            std::copy(record.Bytes.begin(), record.Bytes.end(), ioBuffer.begin());
            received = record.Bytes.size();
            break;
        case TCall::Close: FUZZ_CHECK(false); break;
        }
    }
    FUZZ_CHECK(state_.IOBuffer == ioBuffer);

    if (failure) {
        CheckControlsUntouched(before);
        return;
    }

    const std::uint32_t hz = std::uint32_t{ioBuffer[0]} << 24 | std::uint32_t{ioBuffer[1]} << 16 |
                             std::uint32_t{ioBuffer[2]} << 8 | std::uint32_t{ioBuffer[3]};
    const auto calls = ViewCallsSince(before);
    // What the operation returns is what the line brought and what the window shows.
    FUZZ_CHECK(result.received == std::vector<std::uint8_t>(ioBuffer.begin(), ioBuffer.begin() + received));
    FUZZ_CHECK(result.frequency == (received >= kFrequencyBytes ? std::optional(hz) : std::nullopt));
    // The frequency is judged only when all four of its bytes arrived: fewer would be judged
    // with bytes of the frame or of an earlier reply.
    if (received >= kFrequencyBytes && hz >= kLowestChannelHz && hz <= kHighestChannelHz) {
        const int channel = ChannelOf(hz);
        FUZZ_CHECK(result.channelIndex == channel);
        FUZZ_CHECK(channel >= 0 && channel < kChannelCount);
        FUZZ_CHECK(NominalHz(channel) - 1 <= hz && hz < NominalHz(channel) + kChannelStepHz);
        FUZZ_CHECK(view_.status == kReadOk);
        FUZZ_CHECK(view_.channelIndex == channel);
        FUZZ_CHECK(view_.selectorEnabled && view_.writeEnabled);
        FUZZ_CHECK(calls == (std::vector<std::string>{Status(kWait), "repaint", "channel:" + std::to_string(channel),
                                                      "selector:1", "write:1", Status(kReadOk), "repaint"}));
    } else {
        FUZZ_CHECK(!result.channelIndex);
        FUZZ_CHECK(view_.status == kReadFailed);
        FUZZ_CHECK(view_.channelIndex == before.channel);
        FUZZ_CHECK(!view_.selectorEnabled && !view_.writeEnabled);
        FUZZ_CHECK(calls == (std::vector<std::string>{Status(kWait), "repaint", "selector:0", "write:0",
                                                      Status(kReadFailed), "repaint"}));
    }
    FUZZ_CHECK(port_.BaudRate() == rate.portSetting);
    FUZZ_CHECK(line_.IsOpen() && line_.Speed() == lineSpeed);
}

void TSession::WriteIfEnabled()
{
    if (view_.writeEnabled)
        Write();
    else
        Read();
}

void TSession::Write()
{
    const TBefore before = Snapshot();
    // The window enables "Zapis" only with a channel selected, by a successful read.
    FUZZ_CHECK(before.channel >= 0 && before.channel < kChannelCount);
    const TRateRow& rate = kRateRows[static_cast<std::size_t>(before.rateIndex)];
    TWriteResult result;
    const auto failure = Attempt([this, &result] { result = WriteOperation(port_, view_, state_); });

    std::vector<TCall> expected = {TCall::Write, TCall::Read, TCall::Write, TCall::Read, TCall::Write, TCall::Read};
    if (before.open && before.storedSpeed != rate.portSetting)
        expected.push_back(TCall::SetSpeed);
    const auto records = RecordsSince(before);
    CheckDeviceCalls(records, expected, failure);

    // Frames at the old speed, byte-exact; each built over the last in positions 0-6; each
    // acknowledgement read into a cleared buffer; the first two judged.
    const TFrame frames[3] = {WriteFrame(0xD2, NominalHz(before.channel)), WriteFrame(0xC3, rate.pairedRate),
                              WriteFrame(0x1E, rate.serialRate)};
    TBaudRate lineSpeed = before.lineSpeed;
    TIOBuffer ioBuffer = before.ioBuffer;
    TAckBuffer ack{};
    std::size_t framesSent = 0;
    std::size_t acksRead = 0;
    bool judgedWrong = false;
    bool matched[3] = {};
    std::vector<std::uint8_t> thirdReply;
    for (const TFuzzLine::TRecord& record : records) {
        switch (record.Call) {
        case TCall::Write:
            FUZZ_CHECK(record.Buffer == state_.IOBuffer.data() && record.Count == 7);
            FUZZ_CHECK(Equal(record.Bytes, frames[framesSent]));
            FUZZ_CHECK(!before.open || record.Speed == before.lineSpeed);
            std::copy(frames[framesSent].begin(), frames[framesSent].end(), ioBuffer.begin());
            ++framesSent;
            break;
        case TCall::Read:
            FUZZ_CHECK(record.Buffer == state_.AckBuffer.data() && record.Count == 4);
            FUZZ_CHECK(record.Bytes.size() <= ack.size());
            ack.fill(0);
            std::copy(record.Bytes.begin(), record.Bytes.end(), ack.begin());
            matched[acksRead] = ack == kOk;
            if (acksRead < 2 && !matched[acksRead])
                judgedWrong = true;
            if (acksRead == 2)
                thirdReply = record.Bytes;
            ++acksRead;
            break;
        case TCall::SetSpeed:
            FUZZ_CHECK(record.Speed == rate.portSetting);
            lineSpeed = record.Speed;
            break;
        case TCall::Open:
        case TCall::Close: FUZZ_CHECK(false); break;
        }
    }
    // Only a port closed before the write refuses its first frame, which was built all the same.
    if (failure && failure->ErrorNumber() == CE_PortNotOpen) {
        FUZZ_CHECK(!before.open && records.empty());
        std::copy(frames[0].begin(), frames[0].end(), ioBuffer.begin());
    }
    FUZZ_CHECK(state_.IOBuffer == ioBuffer);
    if (acksRead > 0)
        FUZZ_CHECK(state_.AckBuffer == ack);

    if (failure) {
        CheckControlsUntouched(before);
        return;
    }

    const char* outcome = judgedWrong ? kWriteFailed : kWriteOk;
    FUZZ_CHECK(state_.Failure == judgedWrong);
    FUZZ_CHECK(result.succeeded == !judgedWrong);
    FUZZ_CHECK(result.frequencyAcknowledged == matched[0] && result.pairedRateAcknowledged == matched[1]);
    FUZZ_CHECK(result.serialRateReply == thirdReply);
    FUZZ_CHECK(view_.status == outcome);
    FUZZ_CHECK(view_.channelIndex == before.channel);
    FUZZ_CHECK(view_.selectorEnabled && view_.writeEnabled);
    FUZZ_CHECK(ViewCallsSince(before) ==
               (std::vector<std::string>{Status(kWait), "repaint", "repaint", Status(outcome), "repaint"}));
    FUZZ_CHECK(port_.BaudRate() == rate.portSetting);
    FUZZ_CHECK(line_.Speed() == lineSpeed);
    FUZZ_CHECK(lineSpeed == rate.portSetting || before.storedSpeed == rate.portSetting);
}

// The port selector writes the picked name into the port object, which moves an open port to
// it; only when that succeeded does the window's change handler run.
void TSession::PickPort(std::uint8_t choice)
{
    const std::string name = kPortNames[choice % std::size(kPortNames)];
    const TBefore before = Snapshot();
    const bool renamed = port_.Port() != name;
    const auto failure = Attempt([this, &name] { port_.SetPort(name); });

    FUZZ_CHECK(port_.Port() == name);
    std::vector<TCall> expected;
    if (renamed && before.open)
        expected = {TCall::Close, TCall::Open};
    CheckDeviceCalls(RecordsSince(before), expected, failure);

    if (failure) {
        FUZZ_CHECK(view_.status == before.status);
        FUZZ_CHECK(view_.selectorEnabled == before.selectorEnabled);
        FUZZ_CHECK(view_.writeEnabled == before.writeEnabled);
        return;
    }
    TFormHandlers(port_, view_).ComComboBox1Change();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TSession session(input);
    for (int step = 0; step < kMaxSteps && session.RunStep(); ++step) {
    }
    return 0;
}
