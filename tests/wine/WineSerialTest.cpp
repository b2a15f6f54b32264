#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/RateTable.h"
#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"
#include "tests/support/ModuleAt.h"

// The Windows port object and the operations, under Wine, against the simulated module behind
// COM1: the probe runs the Windows side, this test the module's side.
namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

constexpr const char* kReadFrame = "aafae1";
const std::string kReadOk = "ok Odczyt udany.|38|1";

class WineSerial : public testing::Test {
protected:
    static void SetUpTestSuite() { ::signal(SIGPIPE, SIG_IGN); }

    void SetUp() override
    {
        if (!TWineProbe::Available())
            FAIL() << "runs inside the Windows test session only: scripts/test windows";
    }
};

class WineSerialAtRate : public WineSerial, public testing::WithParamInterface<int> {};

TEST_P(WineSerialAtRate, ReadOperationShowsTheModulesChannel)
{
    const int rateIndex = GetParam();
    const std::uint32_t rate = kRateRows[static_cast<std::size_t>(rateIndex)].serialRate;
    TComOneModule module(ModuleAt(rate, 39));
    TWineProbe probe;

    EXPECT_EQ(probe.Ask("readop " + std::to_string(rateIndex)), kReadOk);

    // The module notes a frame once it has answered it: the answer can reach the probe first.
    ASSERT_TRUE(module->WaitForFrames(1, 2000ms));
    const auto heard = module->Heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].lineSpeed, rate);
    EXPECT_TRUE(heard[0].accepted);
    EXPECT_EQ(probe.Quit(), 0);
}

// Every row of the rate table, so that a new row is read under Wine too.
INSTANTIATE_TEST_SUITE_P(Rates, WineSerialAtRate, testing::Range(0, kRateCount),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(kRateRows[static_cast<std::size_t>(info.param)].serialRate);
                         });

TEST_F(WineSerial, SpeedChangedWhileOpenIsInForceForTheNextFrame)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    ASSERT_EQ(probe.Ask("readop 0"), kReadOk);

    // Channel 11 at 9600: three frames at 1200, then the port and the module at 9600.
    EXPECT_EQ(probe.Ask("writeop 3 10"), "ok Zapis udany.");
    ASSERT_TRUE(module->WaitForFrames(4, 2000ms));  // the write's last frame answered and applied
    EXPECT_EQ(module->SerialRate(), 9600u);
    EXPECT_EQ(probe.Ask("write " + std::string(kReadFrame)), "ok 3");
    ASSERT_TRUE(module->WaitForFrames(5, 2000ms));
    const auto heard = module->Heard();
    ASSERT_EQ(heard.size(), 5u);
    for (std::size_t frame = 1; frame <= 3; ++frame)
        EXPECT_EQ(heard[frame].lineSpeed, 1200u) << "write frame " << frame;
    EXPECT_EQ(heard[4].lineSpeed, 9600u);
    EXPECT_TRUE(heard[4].accepted);

    // Its answer is drained while the window is idle; the next read sees only its own.
    EXPECT_GE(OkNumber(probe.Ask("idle 500")), 1);
    EXPECT_EQ(probe.Ask("readop 3"), "ok Odczyt udany.|10|1");
}

// What a read of the configuration reply returns when the module misbehaves; the read rule
// ends it at its 1000 ms time-out with what arrived, and the operation judges that.
struct TMisbehaviour {
    const char* name;
    Fault fault;
    int received;
};

class WineSerialMisbehaving : public WineSerial, public testing::WithParamInterface<TMisbehaviour> {};

TEST_P(WineSerialMisbehaving, ReadEndsAtItsTimeOutWithWhatArrived)
{
    const TMisbehaviour& c = GetParam();
    TComOneModule module(ModuleAt(1200, 39));
    module->SetFault(c.fault);
    module->SetShortLength(2);
    module->SetLateDelay(1400ms);
    TWineProbe probe;
    ASSERT_EQ(probe.Ask("rate 1200"), "ok");
    ASSERT_EQ(probe.Ask("open"), "ok");

    ASSERT_EQ(probe.Ask("write " + std::string(kReadFrame)), "ok 3");
    const std::string answer = probe.Ask("read 16");
    EXPECT_EQ(OkNumber(answer), c.received) << answer;
    EXPECT_GE(OkNumber(answer, 2), 1000) << answer;
    EXPECT_LT(OkNumber(answer, 2), 1800) << answer;

    // A late answer arrives while idle and is drained; the operation then fails on the next
    // silence or shortness just the same.
    const std::string idle = probe.Ask("idle 800");
    EXPECT_TRUE(IsOk(idle)) << idle;
    EXPECT_EQ(probe.Ask("readop 0"), "ok Odczyt nieudany!|-1|0");
}

INSTANTIATE_TEST_SUITE_P(Faults, WineSerialMisbehaving,
                         testing::Values(TMisbehaviour{"Silent", Fault::Silent, 0},
                                         TMisbehaviour{"Short", Fault::ShortReply, 2},
                                         TMisbehaviour{"Late", Fault::LateReply, 0}),
                         [](const testing::TestParamInfo<TMisbehaviour>& info) { return info.param.name; });

TEST_F(WineSerial, BytesArrivingBetweenOperationsAreDrained)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    ASSERT_EQ(probe.Ask("readop 0"), kReadOk);

    // Would pass for the start of a reply of 414 MHz if it stayed in the queue.
    module->Send({0x18, 0xAD, 0x3A, 0x80, 0x00, 0x00});
    EXPECT_GE(OkNumber(probe.Ask("idle 500")), 1);

    module->SetFault(Fault::Silent);
    EXPECT_EQ(OkNumber(probe.Ask("read 16")), 0);
}

TEST_F(WineSerial, HangUpDuringAReadFailsItOnceAndTheDeviceIsReachedAgain)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    ASSERT_EQ(probe.Ask("readop 0"), kReadOk);

    module->SetFault(Fault::HangUpOnFrame);
    const std::vector<std::string> failure = Words(probe.Ask("readop 0"));
    ASSERT_GE(failure.size(), 2u);
    EXPECT_EQ(failure[0], "fail");
    EXPECT_TRUE(failure[1] == "2" || failure[1] == "3") << "error " << failure[1];
    EXPECT_EQ(probe.Ask("state"), "ok 0 0");  // let go of, thread ended

    // While the device is gone a read cannot open it; once it is back, it works.
    EXPECT_EQ(Words(probe.Ask("readop 0"))[0], "fail");
    module->SetFault(Fault::None);
    module->Reopen();
    EXPECT_EQ(probe.Ask("readop 0"), kReadOk);
}

TEST_F(WineSerial, HangUpWhileIdleLetsGoOfTheDevice)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    ASSERT_EQ(probe.Ask("readop 0"), kReadOk);
    const std::string device = module->SlavePath();
    EXPECT_GE(OtherProcessesHolding(device), 1);

    module->HangUp();
    // The hang-up is handed over and raises nothing; a drain still under way as the line goes
    // (under Wine, often) finds the device gone and lets go of it without a message too.
    const std::string idle = probe.Ask("idle 1000");
    ASSERT_TRUE(IsOk(idle)) << idle;
    EXPECT_GE(OkNumber(idle), 1) << idle;
    EXPECT_EQ(probe.Ask("state"), "ok 0 0");

    module->Reopen();
    EXPECT_EQ(probe.Ask("readop 0"), kReadOk);
}

TEST_F(WineSerial, CloseReleasesThePortAndEndsTheEventThread)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    ASSERT_EQ(probe.Ask("readop 0"), kReadOk);
    const std::string device = module->SlavePath();
    EXPECT_EQ(probe.Ask("state"), "ok 1 1");
    EXPECT_GE(OtherProcessesHolding(device), 1);

    EXPECT_EQ(probe.Ask("close"), "ok");
    EXPECT_EQ(probe.Ask("state"), "ok 0 0");
    EXPECT_EQ(OtherProcessesHolding(device), 0);

    EXPECT_EQ(probe.Ask("readop 0"), kReadOk);
    EXPECT_EQ(probe.Quit(), 0);
    EXPECT_EQ(OtherProcessesHoldingOnceSettled(device), 0);  // the process has ended
}

TEST_F(WineSerial, TransfersOnAClosedPortSendNothing)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    EXPECT_EQ(probe.Ask("write " + std::string(kReadFrame)), "fail 24 -1 Port Not Open");
    EXPECT_EQ(probe.Ask("read 16"), "fail 24 -1 Port Not Open");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(module->Heard().empty());
    EXPECT_EQ(module->StrayBytes(), 0u);
}

// The cable's DTR and RTS start asserted, as the kernel leaves them when a real port opens; the
// shim records every change the program makes to them.
TEST_F(WineSerial, DtrAndRtsAreOffWhileOpenAlsoAfterASpeedChange)
{
    TComOneModule module(ModuleAt(1200, 39));
    const std::string log = std::string(std::getenv("MT_WINE_SESSION")) + "/modem-lines.log";
    std::remove(log.c_str());
    TWineProbe probe({"MT_PTY_MODEM_LOG=" + log});
    const auto changes = [&log] {
        std::vector<std::string> lines;
        std::ifstream file(log);
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    };

    ASSERT_EQ(probe.Ask("readop 0"), kReadOk);
    ASSERT_FALSE(changes().empty());
    EXPECT_EQ(changes().back(), "dtr=0 rts=0");
    const std::size_t afterOpen = changes().size();

    ASSERT_EQ(probe.Ask("readop 3"), "ok Odczyt nieudany!|38|0");  // the module stays at 1200
    const std::vector<std::string> all = changes();
    for (std::size_t change = afterOpen; change < all.size(); ++change)
        EXPECT_EQ(all[change], "dtr=0 rts=0") << "change " << change;
    std::remove(log.c_str());
}

TEST_F(WineSerial, AnUnmappedPortCannotBeOpened)
{
    TComOneModule module(ModuleAt(1200, 39));
    TWineProbe probe;
    EXPECT_EQ(probe.Ask("port COM9"), "ok");
    EXPECT_EQ(probe.Ask("open"), "fail 1 2 Unable to open com port (Error: 2)");
    EXPECT_EQ(probe.Ask("state"), "ok 0 0");
}

}  // namespace
