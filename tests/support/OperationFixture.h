#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "operations/ModuleState.h"
#include "operations/ReadOperation.h"
#include "serial/TComPort.h"
#include "sim/SimulatedModule.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ModuleAnswers.h"
#include "tests/support/ModuleAt.h"
#include "tests/support/RecordingView.h"
#include "tests/support/TemporaryFolder.h"

// The window's port object on a simulated module at 1200 bit/s, reached through a link in a
// folder of its own, with the module state fresh as at program start.
class OperationTest : public testing::Test {
protected:
    TTemporaryFolder folder;
    TSimulatedModule module{LinkedAt(ModuleAt(1200, 39), (folder.Path() / "ttySIM").string())};
    TManualSyncTarget sync;
    TComPort port;
    TRecordingView view;
    TModuleState state;

    void SetUp() override
    {
        module.Start();
        port.SetSyncTarget(&sync);
        port.SetBaudRate(br1200);  // the window's stored speed
        port.SetPort(module.DevicePath());
    }

    // What the window does between operations: serve the port's hand-offs.
    void Idle() { sync.ProcessPending(); }

    // Reads the module's channel, as a technician does before writing.
    void ReadFirst()
    {
        ReadOperation(port, view, state);
        ASSERT_EQ(view.status, "Odczyt udany.");
        module.WaitForFrames(1, std::chrono::seconds(5));
        view.calls.clear();
    }

    // The module records a frame once it has answered it, which may be just after the tool
    // has read the answer: wait for the frames an operation sent before looking at them.
    std::vector<TSimulatedModule::HeardFrame> HeardFrames(std::size_t expected)
    {
        module.WaitForFrames(expected, std::chrono::seconds(5));
        return module.Heard();
    }
};
