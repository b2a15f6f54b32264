#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/ComOneModule.h"
#include "tests/wine/WineProbe.h"

// Without the modem-line shim, Wine fails every port-event wait on a pseudo-terminal with 995
// within a few milliseconds, while the device still answers: a driver whose waits keep
// failing. The watch ends, the port stays open, and the operations throw away what waited in
// the input queue, as the idle drain would have.
namespace {

using namespace std::chrono_literals;

TEST(WineUnwatchedPort, LateBytesLeftInTheQueueAreNotTakenForTheNextReply)
{
    ::signal(SIGPIPE, SIG_IGN);
    if (!TWineProbe::Available())
        FAIL() << "runs inside the Windows test session only: scripts/test windows";
    TSimulatedModule::Config config;
    config.frequency = 433000000;
    config.serialRate = 1200;
    TComOneModule module(config);
    TWineProbe probe({"MT_PTY_MODEM_SHIM="});

    // Without the shim the modem lines cannot be read: Open raises 11 and leaves the port open.
    EXPECT_EQ(Words(probe.Ask("open"))[0], "fail");
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(probe.Ask("state"), "ok 1 0") << "the watch should have ended on the port left open";
    ASSERT_EQ(probe.Ask("readop 0"), "ok Odczyt udany.|38|1");

    // The start of a reply of 414 MHz, late: nothing drains it while the window is idle.
    module->Send({0x18, 0xAD, 0x3A, 0x80, 0x00, 0x00});
    EXPECT_EQ(probe.Ask("idle 300"), "ok 0");

    module->SetFault(TSimulatedModule::Fault::Silent);
    EXPECT_EQ(probe.Ask("readop 0"), "ok Odczyt nieudany!|38|0");
    EXPECT_EQ(probe.Ask("state"), "ok 1 0");
}

}  // namespace
