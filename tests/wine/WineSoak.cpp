#include "tests/wine/WineSoak.h"

#include <chrono>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include "operations/StatusTexts.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"
#include "sim/SimulatedModule.h"
#include "tests/support/ModuleAnswers.h"
#include "tests/support/ModuleAt.h"
#include "tests/support/SoakFaultPlan.h"
#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

constexpr std::uint32_t kOutOfBand = 500000000;
constexpr auto kLetGoWithin = 3000ms;  // a hang-up while idle is seen well within this

// Chances per 1,000 operations. Far more faults than the Linux soak's, since a run here is a
// few hundred operations; the slow ones (a silent or short answer costs a read time-out per
// exchange, three in a write) stay rare enough that such a run takes about a minute.
constexpr int kFaultsOutOf = 1000;
constexpr TFaultWeights kFaultWeights = {
    0,   // None: the rest
    15,  // Silent
    20,  // ShortReply
    60,  // LateReply
    10,  // TooLateReply
    60,  // WrongReply
    80,  // ExtraBytes
    50,  // GarbageWhileIdle
    50,  // HangUpOnFrame
    50,  // HangUpWhileIdle
    60,  // PortPicked
};

// What one operation should end in, as far as the module's behaviour decides it.
struct TExpectation {
    std::optional<std::string> status;  // this text, if the operation returns
    bool failure = false;               // a failure of the serial layer instead
    bool readChannel = false;           // the read shows the module's channel
    bool moduleTakesTheWrite = false;   // the module ends up on the written channel and rate
    bool portLetGo = false;             // the port had let go of a line lost while idle
};

// One answer of "readop" or "writeop": a status (with the channel and the write button's state
// after a read), or the serial layer's failure.
struct TOutcome {
    bool failed = false;
    std::string text;  // the status, or the failure's message
    int channelIndex = -1;
    bool writeEnabled = false;
};

std::optional<TOutcome> OutcomeOf(const std::string& answer)
{
    TOutcome outcome;
    if (answer.rfind("fail ", 0) == 0) {
        // "fail NUMBER SYSTEM_CODE MESSAGE"
        std::istringstream words(answer);
        std::string fail, number, code;
        words >> fail >> number >> code;
        std::getline(words >> std::ws, outcome.text);
        outcome.failed = true;
        return outcome;
    }
    if (!IsOk(answer))
        return std::nullopt;
    std::istringstream fields(answer.substr(3));
    std::string channel, enabled;
    std::getline(fields, outcome.text, '|');
    if (std::getline(fields, channel, '|') && std::getline(fields, enabled, '|')) {
        outcome.channelIndex = std::stoi(channel);
        outcome.writeEnabled = enabled == "1";
    }
    return outcome;
}

}  // namespace

std::string HandlesChanged(const std::string& before, const std::string& after)
{
    std::istringstream was(before);
    std::istringstream now(after);
    const std::set<std::string> held{std::istream_iterator<std::string>(was), {}};
    std::string added;
    for (std::istream_iterator<std::string> word(now), end; word != end; ++word)
        if (*word != "ok" && held.count(*word) == 0)
            added += (added.empty() ? "" : " ") + *word;
    return added.empty() ? std::string() : " (new: " + added + ")";
}

struct TWineSoak::Impl {
    explicit Impl(std::uint32_t seed) : plan(seed, kFaultWeights, kFaultsOutOf) {}

    void RunOne(TWineSoakReport& report);
    int Between(int low, int high) { return plan.Between(low, high); }
    bool Chance(double probability) { return plan.Chance(probability); }
    TSoakFault Arrange(TSoakFault fault, bool write, TExpectation& expected, TWineSoakReport& report);
    void AfterOperation(TSoakFault fault, bool write, bool failed, TWineSoakReport& report);
    void IdleFor(std::chrono::milliseconds duration, TWineSoakReport& report);
    void IdleUntilQuiet(TWineSoakReport& report);
    bool Connected();
    void Judge(bool write, TSoakFault fault, const TExpectation& expected, const TOutcome& outcome, bool openOnALostLine,
               bool openAtTheClick, TWineSoakReport& report);
    void Wrong(const std::string& what, TWineSoakReport& report);
    void NoteClosedHandles(TWineSoakReport& report);
    std::string Ask(const std::string& command, TWineSoakReport& report);

    TFaultPlan plan;
    TComOneModule module{ModuleAt(1200, 39)};
    TWineProbe probe;
    int operationNumber = 0;
    bool writeAllowed = false;  // the last operation was a good read or a good write
    bool pickLowerCase = true;  // the next pick's spelling of COM1
    bool lineLostThisOperation = false;
    TSoakFault currentFault = TSoakFault::None;
    TSoakFault previousFault = TSoakFault::None;
    std::chrono::milliseconds lateDelay{0};
    int channelIndex = 0;
    int rateIndex = 0;
    long closedHandles = -1;  // the last count taken with the port closed
    std::string closedHandleList;  // and what those handles were
};

TWineSoak::TWineSoak(std::uint32_t seed) : impl_(std::make_unique<Impl>(seed)) {}

TWineSoak::~TWineSoak() = default;

void TWineSoak::Run(int operations, TWineSoakReport& report)
{
    for (int i = 0; i < operations && report.probeLost.empty(); ++i)
        impl_->RunOne(report);
}

TProbeResources TWineSoak::Settle()
{
    Impl& soak = *impl_;
    TWineSoakReport ignored;
    if (!soak.module->IsOpen())
        soak.module->Reopen();
    soak.module->SetFault(Fault::None);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<TOutcome> outcome =
            OutcomeOf(soak.probe.Ask("readop " + std::to_string(*RateIndexOf(soak.module->SerialRate()))));
        soak.IdleUntilQuiet(ignored);
        if (outcome && !outcome->failed && outcome->text == kStatusReadOk) {
            soak.writeAllowed = outcome->writeEnabled;
            break;
        }
    }
    soak.module->ClearHeard();
    TProbeResources resources;
    const std::string open = soak.probe.Ask("resources");
    if (IsOk(open)) {
        resources.openHandles = OkNumber(open, 0);
        resources.openThreads = OkNumber(open, 1);
    }
    // Closed, the port object holds nothing; a count is taken, each with a new stand-in for
    // the window, once two in a row agree.
    if (soak.probe.Ask("close") != "ok")
        return resources;
    soak.writeAllowed = false;
    TProbeResources last;
    for (int count = 0; count < 10; ++count) {
        if (soak.probe.Ask("window") != "ok") {
            soak.probe.Ask("idle 50");
            continue;
        }
        const std::string counts = soak.probe.Ask("resources");
        if (!IsOk(counts))
            break;
        if (OkNumber(counts, 0) == last.handles && OkNumber(counts, 1) == last.threads) {
            resources.handles = last.handles;
            resources.threads = last.threads;
            resources.handleList = soak.probe.Ask("handles");
            break;
        }
        last.handles = OkNumber(counts, 0);
        last.threads = OkNumber(counts, 1);
        soak.probe.Ask("idle 50");
    }
    return resources;
}

int TWineSoak::Quit()
{
    return impl_->probe.Quit();
}

std::string TWineSoak::Impl::Ask(const std::string& command, TWineSoakReport& report)
{
    const std::string answer = probe.Ask(command);
    if ((answer == "ended" || answer == "timeout") && report.probeLost.empty())
        report.probeLost = answer + " (to \"" + command + "\", operation " + std::to_string(operationNumber) + ")";
    return answer;
}

bool TWineSoak::Impl::Connected()
{
    const std::string state = probe.Ask("state");
    return IsOk(state) && OkNumber(state, 0) == 1;
}

void TWineSoak::Impl::RunOne(TWineSoakReport& report)
{
    ++operationNumber;
    lineLostThisOperation = false;
    const bool write = writeAllowed && Chance(0.5);
    TExpectation expected;
    const TSoakFault fault = Arrange(plan.Next(), write, expected, report);
    currentFault = fault;
    if (fault != TSoakFault::None)
        ++report.faults[FaultName(fault)];
    const bool openAtTheClick = Connected();

    const std::string command = write ? "writeop " + std::to_string(rateIndex) + ' ' + std::to_string(channelIndex)
                                      : "readop " + std::to_string(rateIndex);
    const std::string answer = Ask(command, report);
    const std::optional<TOutcome> outcome = OutcomeOf(answer);
    if (!outcome) {
        if (report.probeLost.empty())
            report.probeLost = "\"" + answer + "\" (to \"" + command + "\")";
        return;
    }
    ++report.operations;
    ++report.outcomes[outcome->text];
    const bool openOnALostLine = Connected() && !module->IsOpen();

    AfterOperation(fault, write, outcome->failed, report);
    Judge(write, fault, expected, *outcome, openOnALostLine, openAtTheClick, report);
    NoteClosedHandles(report);
    writeAllowed = !outcome->failed &&
                   (write ? outcome->text == kStatusWriteOk : outcome->text == kStatusReadOk && outcome->writeEnabled);
    previousFault = fault;
    module->ClearHeard();
}

TSoakFault TWineSoak::Impl::Arrange(TSoakFault fault, bool write, TExpectation& expected, TWineSoakReport& report)
{
    if (write) {
        channelIndex = Between(0, kChannelCount - 1);
        rateIndex = Between(0, kRateCount - 1);
    } else {
        rateIndex = *RateIndexOf(module->SerialRate());  // the technician knows the module's rate
    }

    if (!module->IsOpen()) {
        // Unplugged since the last operation: a read cannot open it, a write finds it closed.
        expected.failure = true;
        return TSoakFault::None;
    }
    const bool connected = Connected();
    // A write on a port a lost line left closed fails at its first frame, whatever the module does.
    if (write && !connected) {
        expected.failure = true;
        return TSoakFault::None;
    }

    const std::string success = write ? kStatusWriteOk : kStatusReadOk;
    const std::string refusal = write ? kStatusWriteFailed : kStatusReadFailed;
    switch (fault) {
    case TSoakFault::None:
    case TSoakFault::GarbageWhileIdle:  // only after the operation
        expected.status = success;
        break;
    case TSoakFault::PortPicked: {
        // A pick of the same port spelt otherwise: an open port is closed and opened again.
        const std::string answer = Ask(std::string("port ") + (pickLowerCase ? "com1" : "COM1"), report);
        pickLowerCase = !pickLowerCase;
        if (!IsOk(answer))
            Wrong("picking the port again answered \"" + answer + "\"", report);
        expected.status = success;
        break;
    }
    case TSoakFault::Silent:
        module->SetFault(Fault::Silent);
        expected.status = refusal;
        break;
    case TSoakFault::ShortReply: {
        const int length = write ? Between(0, 3) : Between(0, 15);
        module->SetShortLength(length);
        module->SetFault(Fault::ShortReply);
        // A read needs the frequency's four bytes and no more; an acknowledgement short of four
        // never matches.
        expected.status = !write && length >= 4 ? success : refusal;
        break;
    }
    case TSoakFault::LateReply:
        module->SetLateDelay(std::chrono::milliseconds(Between(20, 200)));
        module->SetFault(Fault::LateReply);
        expected.status = success;
        break;
    case TSoakFault::TooLateReply:
        lateDelay = std::chrono::milliseconds(Between(1100, 1400));
        module->SetLateDelay(lateDelay);
        module->SetFault(Fault::LateReply);
        if (!write)
            expected.status = refusal;  // nothing arrived within the time-out
        break;
    case TSoakFault::WrongReply:
        if (write)
            module->SetFault(Fault::WrongAck);
        else
            module->QueueAnswer(FrequencyReply(kOutOfBand));
        expected.status = refusal;
        break;
    case TSoakFault::ExtraBytes: {
        Bytes extra(static_cast<std::size_t>(Between(1, 8)));
        for (auto& byte : extra)
            byte = static_cast<std::uint8_t>(Between(0, 255));
        module->SetExtraBytes(extra);
        module->SetFault(Fault::ExtraBytes);
        // Nothing is drained within an operation: the next acknowledgement read of a write
        // starts with the first one's extra bytes.
        expected.status = write ? refusal : success;
        break;
    }
    case TSoakFault::HangUpOnFrame:
        module->SetFault(Fault::HangUpOnFrame);
        lineLostThisOperation = true;
        expected.failure = true;
        break;
    case TSoakFault::HangUpWhileIdle: {
        // The window is idle when the line goes: the port lets go of it before the click.
        module->HangUp();
        lineLostThisOperation = true;
        const auto deadline = std::chrono::steady_clock::now() + kLetGoWithin;
        while (connected && Connected() && std::chrono::steady_clock::now() < deadline && report.probeLost.empty())
            IdleFor(50ms, report);
        expected.portLetGo = true;
        expected.failure = true;
        break;
    }
    case TSoakFault::kCount:
        break;
    }
    expected.readChannel = !write && expected.status == success;
    expected.moduleTakesTheWrite = write && expected.status == success;
    return fault;
}

void TWineSoak::Impl::AfterOperation(TSoakFault fault, bool write, bool failed, TWineSoakReport& report)
{
    // A read's 16 bytes, or a write's third acknowledgement, can be in the tool's hands before the
    // module has sent the rest of its answers: the idle time starts once it has.
    if (!failed)
        module->WaitForFrames(write ? 3 : 1, 5s);
    module->SetFault(Fault::None);
    if (fault == TSoakFault::TooLateReply)
        IdleFor(lateDelay * (write ? 3 : 1) + 200ms, report);  // the late answers arrive, and are drained
    if (fault == TSoakFault::ExtraBytes)
        IdleFor(50ms, report);  // a loaded machine may pass them on later than one quiet spell
    if (fault == TSoakFault::GarbageWhileIdle) {
        module->SetGarbage(Between(1, 64), 1ms);
        module->SetFault(Fault::GarbageWhileIdle);
        IdleFor(20ms, report);
        module->SetFault(Fault::None);
        IdleFor(50ms, report);
    }
    IdleUntilQuiet(report);
    // An unplugged line comes back before the next operation, or after one more has met it.
    if (!module->IsOpen() && (fault == TSoakFault::None || Chance(0.5))) {
        module->Reopen();
        ++report.faults["reopen of the line"];
    }
}

// The window idle in its loop for `duration`. A hand-off that fails is shown by the window's
// error box; that is allowed only on a line lost during this operation.
void TWineSoak::Impl::IdleFor(std::chrono::milliseconds duration, TWineSoakReport& report)
{
    const std::string answer = Ask("idle " + std::to_string(duration.count()), report);
    if (IsOk(answer) || !report.probeLost.empty())
        return;
    if (lineLostThisOperation || !module->IsOpen())
        ++report.idleFailuresOnALostLine;
    else
        Wrong("a hand-off failed while idle on a working line: \"" + answer + "\"", report);
}

// Serves hand-offs until none has come for a while, as a window idle between two clicks.
void TWineSoak::Impl::IdleUntilQuiet(TWineSoakReport& report)
{
    for (int round = 0; round < 100 && report.probeLost.empty(); ++round) {
        const std::string answer = Ask("idle 10", report);
        if (IsOk(answer) && OkNumber(answer) == 0)
            return;
        if (!IsOk(answer)) {
            if (lineLostThisOperation || !module->IsOpen())
                ++report.idleFailuresOnALostLine;
            else
                Wrong("a hand-off failed while idle on a working line: \"" + answer + "\"", report);
        }
    }
}

void TWineSoak::Impl::NoteClosedHandles(TWineSoakReport& report)
{
    const std::string state = probe.Ask("state");
    if (state != "ok 0 0" || probe.Ask("window") != "ok")
        return;
    const std::string counts = probe.Ask("resources");
    const std::string list = probe.Ask("handles");
    if (!IsOk(counts) || !IsOk(list))
        return;
    const long handles = OkNumber(counts, 0);
    if (closedHandles >= 0 && handles != closedHandles &&
        report.closedHandleMoves.size() < TSoakTally::kWrongExamplesKept)
        report.closedHandleMoves.push_back("operation " + std::to_string(operationNumber) + " (" +
                                           FaultName(currentFault) + ", after " + FaultName(previousFault) +
                                           "): " + std::to_string(closedHandles) + " -> " + std::to_string(handles) +
                                           HandlesChanged(closedHandleList, list));
    closedHandles = handles;
    closedHandleList = list;
}

void TWineSoak::Impl::Wrong(const std::string& what, TWineSoakReport& report)
{
    report.NoteWrong("operation " + std::to_string(operationNumber) + " (" + FaultName(currentFault) + ", after " +
                     FaultName(previousFault) + "): " + what);
}

void TWineSoak::Impl::Judge(bool write, TSoakFault fault, const TExpectation& expected, const TOutcome& outcome,
                            bool openOnALostLine, bool openAtTheClick, TWineSoakReport& report)
{
    currentFault = fault;
    std::string wrong;
    if (expected.failure && !outcome.failed)
        wrong = "expected a failure";
    else if (outcome.failed && !expected.failure)
        wrong = "unexpected failure";
    else if (outcome.failed && openOnALostLine)
        wrong = "port still open on the lost line";
    else if (expected.portLetGo && openAtTheClick)
        wrong = "port still held the line lost while idle when the operation began";
    else if (!outcome.failed && expected.status && outcome.text != *expected.status)
        wrong = "expected \"" + *expected.status + "\"";
    else if (!outcome.failed && expected.readChannel &&
             outcome.channelIndex != ChannelIndexFromFrequency(module->Frequency()))
        wrong = "read another channel than the module's";
    else if (!outcome.failed && expected.moduleTakesTheWrite &&
             (module->Frequency() != FrequencyFromChannelIndex(channelIndex) ||
              module->SerialRate() != RateTableRow(rateIndex)->serialRate))
        wrong = "the module did not take the write";
    if (!wrong.empty())
        Wrong(std::string(write ? "write" : "read") + ": " + wrong + ", got \"" + outcome.text + "\"", report);
}
