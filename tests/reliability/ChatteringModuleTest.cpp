// A module that never stops sending: a read still ends with the bytes it asked for, and what
// keeps coming is drained while the window is idle, so the next read after the babble meets
// only the module's answer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "operations/ReadOperation.h"
#include "operations/StatusTexts.h"
#include "protocol/Frames.h"
#include "tests/support/OperationFixture.h"

namespace {

using namespace std::chrono_literals;
using Fault = TSimulatedModule::Fault;
using ChatteringModuleTest = OperationTest;

constexpr int kSimChannelIndex = 38;  // 433 MHz

TEST_F(ChatteringModuleTest, ReadStillEndsWithSixteenBytesAndTheRestIsDrainedAfterwards)
{
    ReadFirst();
    // 64 random bytes every millisecond, during operations as much as between them.
    module.SetGarbage(64, 1ms);
    module.SetFault(Fault::GarbageWhileIdle);
    sync.IdleFor(200ms);

    ReadOperation(port, view, state);
    EXPECT_TRUE(view.status == kStatusReadOk || view.status == kStatusReadFailed) << view.status;
    TIOBuffer buffer{};
    BuildReadFrame(buffer);
    port.Write(buffer.data(), kReadFrameLength);
    EXPECT_EQ(port.Read(buffer.data(), kConfigReplyLength), kConfigReplyLength);
    EXPECT_TRUE(port.EventThreadRunning());

    module.SetFault(Fault::None);
    sync.IdleFor(300ms);  // the babble's tail and the answers buried in it go

    ReadOperation(port, view, state);
    EXPECT_EQ(view.status, kStatusReadOk);
    EXPECT_EQ(view.channelIndex, kSimChannelIndex);
}

}  // namespace
