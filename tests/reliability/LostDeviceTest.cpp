// A device that goes away under an open port (adapter pulled, other end hung up): the port
// lets go of it at the failing transfer, and a later Open reaches the device afresh.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "protocol/Frames.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/serial/ComErrorOf.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/ReadExchange.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ModuleAt.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;

constexpr int kModuleChannel = 39;
constexpr std::uint32_t kModuleFrequency = 433000000;  // channel 39

// Where the device is lost, and by which transfer the port finds out.
enum class Loss {
    WriteAfterHangUp,
    ReadAfterHangUp,
    HangUpDuringRead,
    SpeedChangeAfterHangUp,
    DrainAfterHangUp,         // a hand-off the window serves after the line went
    WriteWhileAHandOffWaits,  // the release itself must serve the waiting hand-off
};

struct LossCase {
    const char* name;
    Loss loss;
    TComErrorNumber error;
    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

// The port on a module reached through a link that survives the module's re-created pty,
// as a /dev/serial/by-id name survives an adapter plugged in again.
class LostDeviceTest : public testing::Test {
protected:
    LostDeviceTest()
    {
        module.Start();
        port.SetBaudRate(br1200);
        port.SetPort(module.DevicePath());
        port.SetSyncTarget(&ui);
    }

    // Bytes from the module that the event thread has handed over, not yet served.
    void HandOffPending()
    {
        module.Send({0x55, 0x55, 0x55});
        ASSERT_TRUE(ui.WaitForPost(2s));
    }

    void LoseTheDevice(Loss loss)
    {
        std::uint8_t buffer[kConfigReplyLength] = {};
        switch (loss) {
        case Loss::WriteAfterHangUp:
            module.HangUp();
            port.Write(buffer, kReadFrameLength);
            break;
        case Loss::ReadAfterHangUp:
            module.HangUp();
            port.Read(buffer, kConfigReplyLength);
            break;
        case Loss::HangUpDuringRead:
            module.SetFault(Fault::HangUpOnFrame);
            ReadConfiguration(port, io);
            break;
        case Loss::SpeedChangeAfterHangUp:
            module.HangUp();
            port.SetBaudRate(br4800);
            break;
        case Loss::DrainAfterHangUp:
            HandOffPending();
            module.HangUp();
            ui.ProcessPending();
            break;
        case Loss::WriteWhileAHandOffWaits:
            HandOffPending();
            module.HangUp();
            port.Write(buffer, kReadFrameLength);
            break;
        }
    }

    TTemporaryFolder folder;
    TSimulatedModule module{LinkedAt(ModuleAt(1200, kModuleChannel), (folder.Path() / "ttyUSB-MT307c").string())};
    TManualSyncTarget ui;
    TComPort port;  // last: closes before the module and the target go
    TIOBuffer io{};
};

class LostDevice : public LostDeviceTest, public testing::WithParamInterface<LossCase> {};

TEST_P(LostDevice, IsLetGoOfAndOpenedAfreshOnceItIsBack)
{
    const std::size_t descriptors = OpenDescriptorCount();
    const std::size_t threads = ThreadCount();
    port.Open();

    const auto error = ComErrorOf([&] { LoseTheDevice(GetParam().loss); });

    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorNumber(), GetParam().error);
    EXPECT_EQ(error->SystemCode(), EIO);
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_NO_THROW(ui.ProcessPending()) << "a hand-off the window runs late finds nothing to do";
    EXPECT_NO_THROW(port.Close());

    // Still gone: the next open says so, and tries again the time after.
    const auto refused = ComErrorOf([&] { port.Open(); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ErrorNumber(), CE_OpenFailed);
    EXPECT_EQ(refused->SystemCode(), ENOENT);

    module.Reopen();
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << "the lost device's descriptor was released";
    port.Open();
    port.SetBaudRate(br1200);  // as the read operation does; a refused new speed stays stored
    EXPECT_EQ(ReadConfiguration(port, io), kConfigReplyLength);
    EXPECT_EQ(DecodeFrequency(io), kModuleFrequency);
    EXPECT_TRUE(port.EventThreadRunning());
}

INSTANTIATE_TEST_SUITE_P(Transfers, LostDevice,
    testing::Values(LossCase{"WriteAfterHangUp", Loss::WriteAfterHangUp, CE_WriteFailed},
        LossCase{"ReadAfterHangUp", Loss::ReadAfterHangUp, CE_ReadFailed},
        LossCase{"HangUpDuringRead", Loss::HangUpDuringRead, CE_ReadFailed},
        LossCase{"SpeedChangeAfterHangUp", Loss::SpeedChangeAfterHangUp, CE_SetStateFailed},
        LossCase{"DrainAfterHangUp", Loss::DrainAfterHangUp, CE_ClearComFailed},
        LossCase{"WriteWhileAHandOffWaits", Loss::WriteWhileAHandOffWaits, CE_WriteFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// Close serves a hand-off the window never ran; its drain meets the lost device and asks
// for the very release that Close has under way.
TEST_F(LostDeviceTest, CloseServingADrainOnTheLostDeviceEnds)
{
    const std::size_t threads = ThreadCount();
    port.Open();
    HandOffPending();
    module.HangUp();

    EXPECT_NO_THROW(port.Close());

    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_NO_THROW(ui.ProcessPending());
}

}  // namespace
