#pragma once

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/SimulatedModule.h"
#include "tests/support/FixedPortSource.h"
#include "tests/support/StatusTexts.h"
#include "tests/support/ModuleAt.h"
#include "tests/support/UserInput.h"
#include "tests/support/WindowState.h"
#include "ui/TForm1.h"

// A path that names no device: opening it fails with ENOENT.
inline const std::string kMissingPort = "/nonexistent/ttyMT307c";

// The window against a simulated module on a pseudo-terminal. The port object is pointed at the
// simulator before anything can open it, so no test ever reaches the machine's COM1.
class FormTest : public ::testing::Test {
protected:
    FormTest() : sim_(ModuleAt(1200, 39)) { sim_.Start(); }

    // `ports` is the system's list of serial ports the selector sees; by default the simulator.
    void CreateForm(std::vector<std::string> ports)
    {
        source_ = std::make_unique<TFixedPortSource>(std::move(ports));
        form_ = std::make_unique<TForm1>(
            [this](const std::exception& failure) { failures_.push_back(failure.what()); }, source_.get());
        form_->ComPort1.SetPort(sim_.DevicePath());
    }
    void CreateForm() { CreateForm({sim_.DevicePath()}); }

    void ShowForm()
    {
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    TWindowState State() const { return WindowStateOf(*form_); }

    // Rate 1200 (the simulator's) picked and a successful read done: Channel read.
    void ReachChannelRead()
    {
        PickWithKeyboard(form_->ComboBox1, 0);
        Click(form_->Button1);
        ASSERT_EQ(State().status, kReadOk);
    }

    // The frames the simulator has heard (since the last ClearHeard). The simulator records a
    // frame after answering it, so this waits for `expected` of them; expecting none, it gives
    // a frame sent by mistake a moment to be recorded.
    std::size_t FramesHeard(std::size_t expected) const
    {
        if (expected == 0)
            sim_.WaitForFrames(1, std::chrono::milliseconds(300));
        else
            sim_.WaitForFrames(expected, std::chrono::seconds(5));
        return sim_.Heard().size();
    }

    // Forgets the frames heard so far, once all `expected` of them have been recorded.
    void ClearHeardAfter(std::size_t expected)
    {
        ASSERT_EQ(FramesHeard(expected), expected);
        sim_.ClearHeard();
    }

    TSimulatedModule sim_;
    std::unique_ptr<TFixedPortSource> source_;
    std::vector<std::string> failures_;
    std::unique_ptr<TForm1> form_;
};

// The simulator's default frequency, 433 MHz, is channel 39 (index 38).
inline constexpr int kSimChannelIndex = 38;
