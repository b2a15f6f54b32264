#include "tests/reliability/soak/Soak.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "operations/WriteOperation.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ModuleAnswers.h"
#include "tests/support/ModuleAt.h"
#include "tests/support/SoakFaultPlan.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

constexpr std::uint32_t kOutOfBand = 500000000;

// Chances per 10,000 operations. The slow faults (a silent or short answer costs a full read
// time-out per exchange) are rare enough that 10,000 operations take minutes.
constexpr int kFaultsOutOf = 10000;
constexpr TFaultWeights kFaultWeights = {
    0,    // None: the rest
    30,   // Silent: 1 s per read, 3 s per write
    30,   // ShortReply: the same
    100,  // LateReply: up to 200 ms per exchange
    10,   // TooLateReply: a time-out per exchange
    300,  // WrongReply
    500,  // ExtraBytes
    100,  // GarbageWhileIdle
    100,  // HangUpOnFrame
    100,  // HangUpWhileIdle
    0,    // PortPicked: only the Windows soak picks the port again
};

enum class TOperation { Read, Write };

// What one operation should end in, as far as the module's behaviour decides it.
struct TExpectation {
    std::optional<std::string> status;  // this text, if the operation returns
    bool failure = false;               // an EComPort instead
    bool readChannel = false;           // the read shows the module's channel
    bool moduleTakesTheWrite = false;   // the module ends up on the written channel and rate
    bool portLetGo = false;             // the port had let go of a line lost while idle
};

}  // namespace

struct TSoak::Impl {
    explicit Impl(std::uint32_t seed) : plan(seed, kFaultWeights, kFaultsOutOf)
    {
        module.Start();
        port.SetSyncTarget(&sync);
        port.SetBaudRate(br1200);  // the window's stored speed
        port.SetPort(module.DevicePath());
    }

    ~Impl()
    {
        port.Close();
        module.Stop();
    }

    void RunOne(TSoakReport& report);
    TSoakFault Arrange(TSoakFault fault, TOperation operation, TExpectation& expected);
    void AfterOperation(TSoakFault fault, TOperation operation, bool failed, TSoakReport& report);
    void IdleUntilQuiet();
    void Judge(TOperation operation, TSoakFault fault, const TExpectation& expected, const std::string& outcome, bool failed,
               bool openOnALostLine, bool openAtTheClick, TSoakReport& report);

    TFaultPlan plan;
    TTemporaryFolder folder;
    TSimulatedModule module{LinkedAt(ModuleAt(1200, 39), (folder.Path() / "ttyUSB-MT307c").string())};
    TManualSyncTarget sync;
    TComPort port;
    TRecordingView view;
    TModuleState state;
    int operationNumber = 0;
    TSoakFault previousFault = TSoakFault::None;
    std::chrono::milliseconds lateDelay{0};
};

TSoak::TSoak(std::uint32_t seed) : impl_(std::make_unique<Impl>(seed)) {}

TSoak::~TSoak() = default;

void TSoak::Run(int operations, TSoakReport& report)
{
    for (int i = 0; i < operations; ++i)
        impl_->RunOne(report);
}

void TSoak::Settle()
{
    Impl& soak = *impl_;
    if (!soak.module.IsOpen())
        soak.module.Reopen();
    soak.module.SetFault(Fault::None);
    for (int attempt = 0; attempt < 3 && soak.view.status != kStatusReadOk; ++attempt) {
        soak.view.rateIndex = *RateIndexOf(soak.module.SerialRate());
        try {
            ReadOperation(soak.port, soak.view, soak.state);
        } catch (const EComPort&) {
        }
        soak.IdleUntilQuiet();
    }
    soak.module.ClearHeard();
    soak.view.calls.clear();
}

void TSoak::Impl::RunOne(TSoakReport& report)
{
    ++operationNumber;
    // After a write the module refused, the tool speaks the new rate and the module the old one,
    // which hears nothing (three time-outs per write): the technician reads again first.
    const bool speaksTheModulesRate =
        !port.Connected() || port.BaudRate() == RateTableRow(*RateIndexOf(module.SerialRate()))->portSetting;
    const TOperation operation =
        view.writeEnabled && speaksTheModulesRate && plan.Chance(0.5) ? TOperation::Write : TOperation::Read;
    TExpectation expected;
    const TSoakFault fault = Arrange(plan.Next(), operation, expected);
    if (fault != TSoakFault::None)
        ++report.faults[FaultName(fault)];
    const bool openAtTheClick = port.Connected();

    std::string outcome;
    bool failed = false;
    try {
        if (operation == TOperation::Read)
            ReadOperation(port, view, state);
        else
            WriteOperation(port, view, state);
        outcome = view.status;
    } catch (const EComPort& failure) {
        outcome = failure.what();
        failed = true;
    } catch (const std::exception& failure) {
        outcome = std::string("unexpected failure: ") + failure.what();
        ++report.unexpectedFailures;
    }
    ++report.operations;
    ++report.outcomes[outcome];
    const bool openOnALostLine = port.Connected() && !module.IsOpen();

    AfterOperation(fault, operation, failed, report);
    Judge(operation, fault, expected, outcome, failed, openOnALostLine, openAtTheClick, report);
    previousFault = fault;
    module.ClearHeard();
    view.calls.clear();
}

TSoakFault TSoak::Impl::Arrange(TSoakFault fault, TOperation operation, TExpectation& expected)
{
    if (operation == TOperation::Read)
        view.rateIndex = *RateIndexOf(module.SerialRate());  // the technician knows the module's rate
    else {
        view.channelIndex = plan.Between(0, kChannelCount - 1);
        view.rateIndex = plan.Between(0, kRateCount - 1);
    }

    if (!module.IsOpen()) {
        // Unplugged since the last operation: a read cannot open it, a write finds it closed.
        expected.failure = true;
        return TSoakFault::None;
    }

    const bool read = operation == TOperation::Read;
    const std::string& success = read ? kStatusReadOk : kStatusWriteOk;
    const std::string& refusal = read ? kStatusReadFailed : kStatusWriteFailed;
    // A write on a port a lost line left closed fails at its first frame, whatever the module does.
    if (!read && !port.Connected()) {
        expected.failure = true;
        return TSoakFault::None;
    }

    switch (fault) {
    case TSoakFault::None:
    case TSoakFault::GarbageWhileIdle:  // only after the operation
        expected.status = success;
        break;
    case TSoakFault::Silent:
        module.SetFault(Fault::Silent);
        expected.status = refusal;
        break;
    case TSoakFault::ShortReply: {
        const int length = read ? plan.Between(0, 15) : plan.Between(0, 3);
        module.SetShortLength(length);
        module.SetFault(Fault::ShortReply);
        // A read needs the frequency's four bytes and no more; an acknowledgement short of four
        // never matches.
        expected.status = read && length >= 4 ? success : refusal;
        break;
    }
    case TSoakFault::LateReply:
        module.SetLateDelay(std::chrono::milliseconds(plan.Between(20, 200)));
        module.SetFault(Fault::LateReply);
        expected.status = success;
        break;
    case TSoakFault::TooLateReply:
        lateDelay = std::chrono::milliseconds(plan.Between(1100, 1400));
        module.SetLateDelay(lateDelay);
        module.SetFault(Fault::LateReply);
        if (read)
            expected.status = refusal;  // nothing arrived within the time-out
        break;
    case TSoakFault::WrongReply:
        if (read)
            module.QueueAnswer(FrequencyReply(kOutOfBand));
        else
            module.SetFault(Fault::WrongAck);
        expected.status = refusal;
        break;
    case TSoakFault::ExtraBytes: {
        Bytes extra(static_cast<std::size_t>(plan.Between(1, 8)));
        for (auto& byte : extra)
            byte = static_cast<std::uint8_t>(plan.Between(0, 255));
        module.SetExtraBytes(extra);
        module.SetFault(Fault::ExtraBytes);
        // Nothing is drained within an operation: the next acknowledgement read of a write
        // starts with the first one's extra bytes.
        expected.status = read ? success : refusal;
        break;
    }
    case TSoakFault::HangUpOnFrame:
        module.SetFault(Fault::HangUpOnFrame);
        expected.failure = true;
        break;
    case TSoakFault::HangUpWhileIdle:
        // The window is idle when the line goes: the port lets go of it before the click.
        module.HangUp();
        if (port.Connected() && sync.WaitForPost(2s))
            IdleUntilQuiet();
        expected.portLetGo = true;
        expected.failure = true;
        break;
    case TSoakFault::PortPicked:  // never drawn here: its weight is 0
    case TSoakFault::kCount:
        break;
    }
    expected.readChannel = read && expected.status == success;
    expected.moduleTakesTheWrite = !read && expected.status == success;
    return fault;
}

void TSoak::Impl::AfterOperation(TSoakFault fault, TOperation operation, bool failed, TSoakReport& report)
{
    // A read's 16 bytes, or a write's third acknowledgement, can be in the tool's hands before the
    // module has sent the rest of its answers: the idle time starts once it has.
    if (!failed)
        module.WaitForFrames(operation == TOperation::Read ? 1 : 3, 5s);
    module.SetFault(Fault::None);
    if (fault == TSoakFault::TooLateReply) {
        // The late answers are still on their way; they arrive, and are drained, in idle time.
        sync.IdleFor(lateDelay * (operation == TOperation::Read ? 1 : 3) + 200ms);
    }
    if (fault == TSoakFault::ExtraBytes) {
        // The module has sent its extra bytes, but on a loaded machine the pseudo-terminal may
        // pass them on later than one quiet spell of IdleUntilQuiet: give them time to arrive
        // and be drained, as they would be long before a user's next click.
        sync.IdleFor(50ms);
    }
    if (fault == TSoakFault::GarbageWhileIdle) {
        module.SetGarbage(plan.Between(1, 64), 1ms);
        module.SetFault(Fault::GarbageWhileIdle);
        sync.IdleFor(20ms);
        module.SetFault(Fault::None);
        // Its last bursts can reach the port later than one quiet spell, as extra bytes can.
        sync.IdleFor(50ms);
    }
    IdleUntilQuiet();
    // An unplugged line comes back before the next operation, or after one more has met it.
    if (!module.IsOpen() && (fault == TSoakFault::None || plan.Chance(0.5))) {
        module.Reopen();
        ++report.faults["reopen"];
    }
}

// Serves hand-offs until none has come for a while, as a window idle between two clicks.
void TSoak::Impl::IdleUntilQuiet()
{
    for (int round = 0; round < 100 && sync.IdleFor(5ms) > 0; ++round) {
    }
}

void TSoak::Impl::Judge(TOperation operation, TSoakFault fault, const TExpectation& expected, const std::string& outcome, bool failed,
                        bool openOnALostLine, bool openAtTheClick, TSoakReport& report)
{
    std::string wrong;
    if (expected.failure && !failed)
        wrong = "expected a failure";
    else if (failed && !expected.failure)
        wrong = "unexpected failure";
    else if (failed && openOnALostLine)
        wrong = "port still open on the lost line";
    else if (expected.portLetGo && openAtTheClick)
        wrong = "port still held the line lost while idle when the operation began";
    else if (!failed && expected.status && outcome != *expected.status)
        wrong = "expected \"" + *expected.status + "\"";
    else if (!failed && expected.readChannel && view.channelIndex != ChannelIndexFromFrequency(module.Frequency()))
        wrong = "read another channel than the module's";
    else if (!failed && expected.moduleTakesTheWrite
             && (module.Frequency() != FrequencyFromChannelIndex(view.channelIndex)
                 || module.SerialRate() != RateTableRow(view.rateIndex)->serialRate))
        wrong = "the module did not take the write";
    if (wrong.empty())
        return;
    char head[32];
    std::snprintf(head, sizeof head, "%02X %02X %02X %02X", state.IOBuffer[0], state.IOBuffer[1], state.IOBuffer[2],
                  state.IOBuffer[3]);
    report.NoteWrong("operation " + std::to_string(operationNumber) + " ("
                     + (operation == TOperation::Read ? "read" : "write") + ", " + FaultName(fault) + ", after "
                     + FaultName(previousFault) + "): " + wrong + ", got \"" + outcome + "\", I/O buffer " + head);
}
