#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/support/ManualSyncTarget.h"
#include "tests/windows/FakeCommApi.h"

using TClock = std::chrono::steady_clock;

inline long long MillisecondsSince(TClock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
}

// The Windows port object over the fake of the comm functions.
class TComPortFake : public testing::Test {
protected:
    TFakeCommApi api;
    TCommApiOverride useFake{api};

    bool Called(const std::string& call) { return Count(call) > 0; }
    long Count(const std::string& call)
    {
        const auto calls = api.Calls();
        return static_cast<long>(std::count(calls.begin(), calls.end(), call));
    }
};

// An open port whose hand-offs wait for the test, which plays the idle window.
class TComPortFakeOpen : public TComPortFake {
protected:
    TComPortFakeOpen()
    {
        port.SetSyncTarget(&target);
        port.Open();
    }

    // Serves the hand-offs posted within about a second, as the idle window would; false when
    // none came. A failure one of them raises is kept, as the window would show it.
    bool ServeHandOffs()
    {
        if (!target.WaitForPost(std::chrono::milliseconds(1000)))
            return false;
        try {
            target.ProcessPending();
        } catch (const EComPort& failure) {
            handOffFailure = failure;
        }
        return true;
    }

    // Waits up to about a second for the event thread to end.
    bool WatchEnds()
    {
        for (int tries = 0; tries < 100 && port.EventThreadRunning(); ++tries)
            ::Sleep(10);
        return !port.EventThreadRunning();
    }

    std::optional<EComPort> handOffFailure;
    TManualSyncTarget target;  // outlives the port, whose close may still post
    TComPort port;
};
