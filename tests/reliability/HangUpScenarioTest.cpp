// The module's end of the line hangs up (an adapter pulled out) while the window is idle,
// during a read, and between the frames of a write. Each time the port lets go of the device
// (the operation cut short reports its failure; a hang-up while idle reports nothing), nothing
// keeps running, and the tool works again once the module is back.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "operations/WriteOperation.h"
#include "serial/EComPort.h"
#include "tests/support/OperationFixture.h"
#include "tests/serial/ComErrorOf.h"
#include "tests/support/ProcessResources.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

// The CPU the whole process may spend in 5 s of idleness: a thread spinning on the dead line
// would take all of it.
constexpr auto kIdleCpuAllowance = 250ms;
constexpr int kSimChannelIndex = 38;  // 433 MHz

enum class Moment { WhileIdle, DuringARead, BetweenTheFramesOfAWrite };

struct Failure {
    TComErrorNumber number;
    int code;
    const char* message;
};

struct HangUpCase {
    const char* name;
    Moment moment;
    std::optional<Failure> ofTheOperation;  // raised by the operation the hang-up cuts short
    Failure ofTheNextRead;                  // while the module is still gone
    friend void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }
};

const Failure kWriteFailed{CE_WriteFailed, EIO, "WriteFile function failed (Error: 5)"};
const Failure kReadFailed{CE_ReadFailed, EIO, "ReadFile function failed (Error: 5)"};
const Failure kDeviceMissing{CE_OpenFailed, ENOENT, "Unable to open com port (Error: 2)"};

class HangUp : public OperationTest, public testing::WithParamInterface<HangUpCase> {
protected:
    void ExpectFailure(const std::optional<EComPort>& error, const Failure& expected)
    {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->ErrorNumber(), expected.number);
        EXPECT_EQ(error->SystemCode(), expected.code);
        EXPECT_STREQ(error->what(), expected.message);
        EXPECT_EQ(view.status, kStatusWait) << "the cut-short operation leaves its first text";
        EXPECT_FALSE(port.Connected());
    }

    // Hangs up at the case's moment; returns the failure of the operation cut short, if any.
    std::optional<EComPort> Strike(Moment moment)
    {
        switch (moment) {
        case Moment::WhileIdle:
            module.HangUp();
            break;
        case Moment::DuringARead:
            module.SetFault(Fault::HangUpOnFrame);
            return ComErrorOf([&] { ReadOperation(port, view, state); });
        case Moment::BetweenTheFramesOfAWrite:
            // The repaint after the first exchange comes between two frames.
            view.onRepaint = [&](int repaint) {
                if (repaint == 2)
                    module.HangUp();
            };
            return ComErrorOf([&] { WriteOperation(port, view, state); });
        }
        return std::nullopt;
    }
};

TEST_P(HangUp, IsReportedLeavesNothingRunningAndTheToolWorksOnceTheModuleIsBack)
{
    const HangUpCase& c = GetParam();
    const std::size_t descriptors = OpenDescriptorCount();
    const std::size_t threads = ThreadCount();
    ReadFirst();
    sync.IdleFor(100ms);  // the window goes idle after the read: the answer's hand-off is served
    view.status.clear();

    const std::optional<EComPort> cutShort = Strike(c.moment);
    if (c.ofTheOperation)
        ExpectFailure(cutShort, *c.ofTheOperation);
    view.onRepaint = nullptr;

    // The window idles, serving whatever the port hands over.
    const auto cpuBefore = ProcessCpuTime();
    sync.IdleFor(5s);
    const auto cpuIdle = ProcessCpuTime() - cpuBefore;
    std::cout << "CPU over 5 s of idleness after the hang-up: "
              << std::chrono::duration<double, std::milli>(cpuIdle).count() << " ms\n";
    EXPECT_LT(cpuIdle, kIdleCpuAllowance) << "something spins on the dead line";
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_EQ(SettledThreadCount(threads), threads);

    view.status.clear();
    ExpectFailure(ComErrorOf([&] { ReadOperation(port, view, state); }), c.ofTheNextRead);
    EXPECT_EQ(SettledThreadCount(threads), threads);
    // Each later click tries the device again and says what it finds.
    view.status.clear();
    ExpectFailure(ComErrorOf([&] { ReadOperation(port, view, state); }), kDeviceMissing);

    module.Reopen();
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, kStatusReadOk);
    EXPECT_EQ(view.channelIndex, kSimChannelIndex);
}

INSTANTIATE_TEST_SUITE_P(Moments, HangUp,
    // Lost while idle, the line is let go of at once: the next read tries to open it again.
    testing::Values(HangUpCase{"WhileIdle", Moment::WhileIdle, std::nullopt, kDeviceMissing},
        HangUpCase{"DuringARead", Moment::DuringARead, kReadFailed, kDeviceMissing},
        HangUpCase{"BetweenTheFramesOfAWrite", Moment::BetweenTheFramesOfAWrite, kWriteFailed, kDeviceMissing}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
