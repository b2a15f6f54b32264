// An adapter pulled out while the window is idle: the event thread hands the hang-up to the
// window's thread, which lets go of the device before any click. Held on, the dead descriptor
// would keep the device's number, and the adapter plugged in again would come up under a new
// name.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/ModuleAt.h"

namespace {

using namespace std::chrono_literals;

class IdleHangUp : public testing::Test {
protected:
    IdleHangUp()
    {
        std::filesystem::create_symlink(line.SlavePath(), link);
        port.SetPort(link.string());
        port.SetSyncTarget(&ui);
        port.SetBaudRate(br1200);
    }

    ~IdleHangUp() override
    {
        if (probe >= 0)
            ::close(probe);
    }

    // Whether another open of the device can take its lock now.
    bool LockIsFree()
    {
        if (::flock(probe, LOCK_EX | LOCK_NB) != 0)
            return false;
        ::flock(probe, LOCK_UN);
        return true;
    }

    TTemporaryFolder folder;
    const std::filesystem::path link = folder.Path() / "ttyUSB0";
    TPtyPair line;
    // Opened before the port takes the device, so that it outlives the device's node.
    int probe = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    TManualSyncTarget ui;
    TComPort port;  // last: closes before the line and the target go
};

TEST_F(IdleHangUp, LetsGoOfTheDeviceBeforeAnyClickAndTheNextReadReachesTheNewOne)
{
    ASSERT_GE(probe, 0);
    const std::size_t threads = ThreadCount();
    const std::size_t closedCount = OpenDescriptorCount();
    port.Open();
    const std::size_t portDescriptors = OpenDescriptorCount() - closedCount;
    ASSERT_FALSE(LockIsFree()) << "the open port holds the device's lock";

    line.HangUp();  // the master closes: one descriptor of the test's own less
    ASSERT_TRUE(ui.WaitForPost(2s)) << "the event thread hands the hang-up over";
    EXPECT_TRUE(port.Connected()) << "nothing happens before the window's thread takes it";

    EXPECT_NO_THROW(EXPECT_EQ(ui.ProcessPending(), 1u)) << "no failure reaches the window";

    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(port.EventThreadRunning());
    EXPECT_EQ(SettledThreadCount(threads), threads);
    EXPECT_EQ(OpenDescriptorCount(), closedCount - 1) << "the port still holds " << portDescriptors << " descriptors";
    EXPECT_TRUE(LockIsFree());
    EXPECT_NO_THROW(ui.IdleFor(100ms));
    EXPECT_NO_THROW(port.Close());

    // The adapter comes back as a new device behind the same name.
    TSimulatedModule module{ModuleAt(1200, 39)};
    module.Start();
    std::filesystem::remove(link);
    std::filesystem::create_symlink(module.DevicePath(), link);
    TRecordingView view;
    TModuleState state;

    ReadOperation(port, view, state);

    EXPECT_EQ(view.status, "Odczyt udany.");
    EXPECT_EQ(view.channelIndex, 38);
    EXPECT_TRUE(port.EventThreadRunning());
    port.Close();
}

}  // namespace
