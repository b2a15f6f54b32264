#include <gtest/gtest.h>

#include <chrono>

#include "protocol/Frames.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/ReadExchange.h"
#include "tests/support/ModuleAt.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

constexpr std::uint32_t kModuleFrequency = 433000000;

// The port against a module at 1200 bit/s that answers only at its own rate.
class PortWithModule : public testing::Test {
protected:
    PortWithModule() : module(ModuleAt(1200, 39))
    {
        module.Start();
        port.SetPort(module.DevicePath());
        port.SetSyncTarget(&ui);
    }

    TSimulatedModule module;
    TManualSyncTarget ui;
    TComPort port;
    TIOBuffer io{};
};

TEST_F(PortWithModule, ExtraBytesOfAnAnswerAreDrainedBeforeTheNextOperation)
{
    port.SetBaudRate(br1200);
    port.Open();
    module.SetFault(Fault::ExtraBytes);
    module.SetExtraBytes({0x19, 0xCF, 0x00, 0x00});  // would pass for the start of a reply

    ASSERT_EQ(ReadConfiguration(port, io), kConfigReplyLength);
    EXPECT_EQ(DecodeFrequency(io), kModuleFrequency);

    // The window goes idle between the two clicks: the hand-off runs the idle drain.
    module.SetFault(Fault::None);
    module.SetFrequency(414000000);
    EXPECT_GE(ui.IdleFor(300ms), 1u);

    io.fill(0);
    ASSERT_EQ(ReadConfiguration(port, io), kConfigReplyLength);
    EXPECT_EQ(DecodeFrequency(io), 414000000u);  // the answer itself, not the leftover bytes
}

TEST_F(PortWithModule, NewSpeedIsInForceForTheVeryNextWrite)
{
    port.SetBaudRate(br9600);
    port.Open();
    EXPECT_EQ(ReadConfiguration(port, io), 0);  // the module does not hear 9600

    port.SetBaudRate(br1200);
    ASSERT_EQ(ReadConfiguration(port, io), kConfigReplyLength);
    EXPECT_EQ(DecodeFrequency(io), kModuleFrequency);
    ASSERT_TRUE(module.WaitForFrames(2, 2s));
    EXPECT_EQ(module.Heard()[1].lineSpeed, 1200u);
}

}  // namespace
