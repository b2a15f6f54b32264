/*
 * Sets baud rates on a port joined to a pseudo-terminal and reads the line speed back from the
 * opposite end, so that a wrong setting cannot hide behind the value the port has stored. A table
 * of rates is run through one test that changes the speed of an open port. The other tests fix
 * when a rate reaches the device: at once on an open port, at the next open on a closed one, and
 * not at all when it equals the stored rate or lies outside the table.
 */
#include <gtest/gtest.h>

#include <termios.h>

#include <cerrno>

#include "tests/serial/ComErrorOf.h"
#include "tests/serial/PortOnPty.h"

namespace {

struct SpeedCase {
    TBaudRate rate;
    std::uint32_t bitsPerSecond;
};

class LineSpeed : public PortOnPty, public testing::WithParamInterface<SpeedCase> {};

TEST_P(LineSpeed, IsWhatTheOtherEndSees)
{
    // The starting rate, 1200, is missing from the table below, so every case is a real change. A
    // case that started at its own rate would turn the second call into a no-op and prove only
    // what Open does.
    port.SetBaudRate(br1200);
    port.Open();
    port.SetBaudRate(GetParam().rate);
    EXPECT_EQ(pty.LineSpeed(), GetParam().bitsPerSecond);
}

// Two cases expect 9600, brCustom and br9600, so the name carries the enumerator's number as well;
// test names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(SpeedTable, LineSpeed,
    testing::Values(SpeedCase{brCustom, 9600}, SpeedCase{br110, 110}, SpeedCase{br300, 300},
        SpeedCase{br600, 600}, SpeedCase{br2400, 2400}, SpeedCase{br4800, 4800}, SpeedCase{br9600, 9600},
        SpeedCase{br19200, 19200}, SpeedCase{br38400, 38400}, SpeedCase{br57600, 57600},
        SpeedCase{br115200, 115200},
        // Speeds without a termios B constant.
        SpeedCase{br14400, 14400}, SpeedCase{br56000, 56000}, SpeedCase{br128000, 128000},
        SpeedCase{br256000, 256000}),
    [](const auto& info) { return std::to_string(info.param.bitsPerSecond) + "_" + std::to_string(info.param.rate); });

TEST_F(PortOnPty, LeavingAnArbitrarySpeedGivesAStandardOneAgain)
{
    port.SetBaudRate(br56000);
    port.Open();
    ASSERT_EQ(pty.LineSpeed(), 56000u);
    port.SetBaudRate(br1200);
    EXPECT_EQ(pty.LineSpeed(), 1200u);
    // The number alone does not settle it: the termios code must be the plain B1200 again, not the
    // marker for a speed given as a number.
    const termios line = pty.LineSettings();
    EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B1200));
}

TEST_F(PortOnPty, SameBaudRateOnAnOpenPortChangesNothing)
{
    port.SetBaudRate(br1200);
    port.Open();
    pty.SetLineSpeed(4800);  // behind the port's back: a real assignment would set 1200 again
    port.SetBaudRate(br1200);
    EXPECT_EQ(pty.LineSpeed(), 4800u);
}

TEST_F(PortOnPty, NewBaudRateOnAnOpenPortTakesEffectAtOnceWithoutClosingOrPurging)
{
    port.SetBaudRate(br1200);
    port.Open();
    QueueForTool({'a', 'b'});
    const std::size_t descriptors = OpenDescriptorCount();

    port.SetBaudRate(br4800);

    EXPECT_EQ(pty.LineSpeed(), 4800u);
    EXPECT_EQ(port.BaudRate(), br4800);
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(port.EventThreadRunning());
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    // The two queued bytes survive because the change does not flush input and nothing here calls
    // ui.ProcessPending(), which would run the idle drain.
    EXPECT_EQ(pty.WaitingForTool(), 2u);
    // Output still flows on the same descriptor.
    const std::uint8_t frame[3] = {0xAA, 0xFA, 0xE1};
    EXPECT_EQ(port.Write(frame, 3), 3);
    EXPECT_EQ(pty.ReadSent(3), (TPtyPair::Bytes{0xAA, 0xFA, 0xE1}));
}

TEST_F(PortOnPty, BaudRateOnAClosedPortIsStoredAndAppliedByTheNextOpen)
{
    pty.SetLineSpeed(4800);
    port.SetBaudRate(br2400);
    EXPECT_EQ(port.BaudRate(), br2400);
    EXPECT_EQ(pty.LineSpeed(), 4800u);  // no device touched

    port.Open();
    EXPECT_EQ(pty.LineSpeed(), 2400u);
}

TEST_F(PortOnPty, RefusedBaudRateIsKeptStoredAndRaisesErrorSeven)
{
    port.Open();
    pty.HangUp();  // the line's settings can no longer be changed

    const auto error = ComErrorOf([&] { port.SetBaudRate(br4800); });

    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorNumber(), CE_SetStateFailed);
    EXPECT_EQ(error->SystemCode(), EIO);
    // The refused rate stays stored, which is why the repeat below compares equal and raises
    // nothing.
    EXPECT_EQ(port.BaudRate(), br4800);
    EXPECT_NO_THROW(port.SetBaudRate(br4800));  // the same value again does nothing
}

TEST_F(PortOnPty, BaudRateOutsideTheTableIsRefusedAndNotStored)
{
    // The port is closed here, so EINVAL comes from checking the value itself and not from a
    // device.
    const auto error = ComErrorOf([&] { port.SetBaudRate(static_cast<TBaudRate>(kBaudRateCount)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->ErrorNumber(), CE_SetStateFailed);
    EXPECT_EQ(error->SystemCode(), EINVAL);
    EXPECT_EQ(port.BaudRate(), br9600);
}

}  // namespace
