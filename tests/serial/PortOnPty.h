#pragma once

#include <gtest/gtest.h>

#include "serial/TComPort.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/PtyPair.h"

// A port object named after a fresh pseudo-terminal, closed, whose hand-offs wait for the
// test to run them.
class PortOnPty : public testing::Test {
protected:
    PortOnPty()
    {
        port.SetPort(pty.SlavePath());
        port.SetSyncTarget(&ui);
    }

    // Sends `bytes` to the tool and waits until they are all in its input queue.
    void QueueForTool(const TPtyPair::Bytes& bytes)
    {
        const std::size_t before = pty.WaitingForTool();
        pty.Send(bytes);
        ASSERT_TRUE(WaitUntil([&] { return pty.WaitingForTool() >= before + bytes.size(); }));
    }

    TPtyPair pty;
    TManualSyncTarget ui;
    TComPort port;  // last: closes before the line and the target go
};
