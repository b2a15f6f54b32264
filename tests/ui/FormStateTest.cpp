// The window's state table: what each event does to Odczyt, Zapis, the channel box and the
// status label, driven by real clicks and keys against the simulated module.

#include <QAbstractItemView>

#include "FormFixture.h"

namespace {

constexpr bool on = true;
constexpr bool off = false;

TEST_F(FormTest, StartsWithNothingChosen)
{
    CreateForm();
    ShowForm();
    EXPECT_EQ(State(), (TWindowState{off, off, off, -1, ""}));
    EXPECT_EQ(form_->ComboBox1.currentIndex(), -1);
    EXPECT_EQ(form_->ComboBox1.currentText(), "");
    EXPECT_EQ(QApplication::focusWidget(), &form_->ComComboBox1);
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(form_->ComPort1.BaudRate(), br1200);
}

TEST_F(FormTest, DisabledControlsIgnoreClicksAtStart)
{
    CreateForm();
    ShowForm();
    Click(form_->Button1);
    Click(form_->Button2);
    Click(form_->ComboBox2);
    EXPECT_FALSE(form_->ComboBox2.view()->isVisible());
    EXPECT_EQ(FramesHeard(0), 0u);
    EXPECT_EQ(State(), (TWindowState{off, off, off, -1, ""}));
    EXPECT_FALSE(form_->ComPort1.Connected());
}

TEST_F(FormTest, PortPickedBeforeAnyRateChangesNothing)
{
    CreateForm({sim_.DevicePath(), "ttyUSB7"});
    ShowForm();
    PickWithKeyboard(form_->ComComboBox1, 1);
    EXPECT_EQ(State(), (TWindowState{off, off, off, -1, ""}));
    EXPECT_EQ(form_->ComPort1.Port(), "ttyUSB7");
    EXPECT_FALSE(form_->ComPort1.Connected());
}

TEST_F(FormTest, RatePickedWithMouseEnablesReadButNotThePort)
{
    CreateForm();
    ShowForm();
    PickWithMouse(form_->ComboBox1, 3);
    EXPECT_EQ(form_->ComboBox1.currentIndex(), 3);
    EXPECT_EQ(State(), (TWindowState{on, off, off, -1, ""}));
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(form_->ComPort1.BaudRate(), br1200);  // the read applies the rate, not the pick
}

TEST_F(FormTest, SuccessfulReadShowsTheChannel)
{
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    Click(form_->Button1);

    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex, kReadOk}));
    EXPECT_EQ(form_->ComboBox2.currentText(), "39");
    ASSERT_EQ(FramesHeard(1), 1u);
    EXPECT_EQ(sim_.Heard()[0].bytes, (TSimulatedModule::Bytes{0xAA, 0xFA, 0xE1}));
    EXPECT_EQ(sim_.Heard()[0].lineSpeed, 1200u);
    EXPECT_TRUE(form_->ComPort1.Connected());
}

TEST_F(FormTest, ReadWithoutReplyFailsAndKeepsTheEarlierChannel)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    sim_.SetFault(TSimulatedModule::Fault::Silent);
    Click(form_->Button1);
    EXPECT_EQ(State(), (TWindowState{on, off, off, kSimChannelIndex, kReadFailed}));
}

TEST_F(FormTest, ReadOutsideTheBandFails)
{
    sim_.SetFrequency(454000001);
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);
    Click(form_->Button1);
    EXPECT_EQ(State(), (TWindowState{on, off, off, -1, kReadFailed}));
}

TEST_F(FormTest, RatePickedAfterReadClearsTheStatusOnly)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    PickWithKeyboard(form_->ComboBox1, 2);
    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex, ""}));
}

TEST_F(FormTest, PortPickedAfterReadDisablesWritingAndKeepsTheChannelGreyed)
{
    CreateForm({sim_.DevicePath(), sim_.DevicePath()});
    ShowForm();
    PickWithKeyboard(form_->ComComboBox1, 0);
    ReachChannelRead();
    PickWithKeyboard(form_->ComComboBox1, 1);
    EXPECT_EQ(State(), (TWindowState{on, off, off, kSimChannelIndex, ""}));
    EXPECT_EQ(form_->ComboBox2.currentText(), "39");
}

TEST_F(FormTest, SameNamePickedAgainLeavesTheOpenPortAloneAndStillRunsTheHandler)
{
    CreateForm({sim_.DevicePath(), sim_.DevicePath()});
    ShowForm();
    PickWithKeyboard(form_->ComComboBox1, 0);
    ReachChannelRead();
    PickWithKeyboard(form_->ComComboBox1, 1);
    EXPECT_TRUE(form_->ComPort1.Connected());
    EXPECT_EQ(State().status, "");
    EXPECT_FALSE(State().writeEnabled);
    // The same port still answers at the rate the read set.
    PickWithKeyboard(form_->ComboBox1, 0);
    Click(form_->Button1);
    EXPECT_EQ(State().status, kReadOk);
}

TEST_F(FormTest, SuccessfulWriteTakesChannelAndRate)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    PickWithKeyboard(form_->ComboBox2, kSimChannelIndex + 1);  // channel 40
    EXPECT_EQ(State().status, "");
    PickWithKeyboard(form_->ComboBox1, 1);  // 2400
    ClearHeardAfter(1);
    Click(form_->Button2);

    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex + 1, kWriteOk}));
    ASSERT_EQ(FramesHeard(3), 3u);
    EXPECT_EQ(sim_.Frequency(), 433500000u);
    EXPECT_EQ(sim_.SerialRate(), 2400u);
    EXPECT_EQ(sim_.PairedRate(), 9600u);
    for (const auto& frame : sim_.Heard())
        EXPECT_EQ(frame.lineSpeed, 1200u) << "every write frame goes at the old rate";
    EXPECT_EQ(form_->ComPort1.BaudRate(), br2400);
}

TEST_F(FormTest, RefusedWriteIsReportedInTheStatus)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    sim_.SetFault(TSimulatedModule::Fault::WrongAck);
    Click(form_->Button2);
    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex, kWriteFailed}));
}

TEST_F(FormTest, ChannelPickedAfterWriteClearsTheStatusAndSendsNothing)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    Click(form_->Button2);
    ASSERT_EQ(State().status, kWriteOk);
    ClearHeardAfter(4);
    PickWithMouse(form_->ComboBox2, 2);
    EXPECT_EQ(State(), (TWindowState{on, on, on, 2, ""}));
    EXPECT_EQ(FramesHeard(0), 0u);
}

TEST_F(FormTest, ReadOnAPortThatCannotBeOpenedChangesNoState)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    form_->ComPort1.Close();
    form_->ComPort1.SetPort(kMissingPort);
    Click(form_->Button1);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0], "Unable to open com port (Error: 2)");
    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex, kWait}));
    EXPECT_FALSE(form_->ComPort1.Connected());
}

TEST_F(FormTest, PortPickThatCannotBeOpenedRunsNoHandlerAndLeavesThePortClosed)
{
    CreateForm({sim_.DevicePath(), kMissingPort});
    ShowForm();
    PickWithKeyboard(form_->ComComboBox1, 0);
    ReachChannelRead();
    PickWithKeyboard(form_->ComComboBox1, 1);

    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_[0], "Unable to open com port (Error: 2)");
    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex, kReadOk}));
    EXPECT_EQ(form_->ComComboBox1.currentIndex(), 1);
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(form_->ComPort1.Port(), kMissingPort);

    // Zapis stayed enabled on a closed port: its first frame fails, nothing is sent.
    ClearHeardAfter(1);
    Click(form_->Button2);
    ASSERT_EQ(failures_.size(), 2u);
    EXPECT_EQ(failures_[1], "Port Not Open");
    EXPECT_EQ(State(), (TWindowState{on, on, on, kSimChannelIndex, kWait}));
    EXPECT_EQ(FramesHeard(0), 0u);
}

TEST_F(FormTest, StatusIsOnTheScreenBeforeTheReadBlocks)
{
    sim_.SetFault(TSimulatedModule::Fault::Silent);
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1, 0);

    // Records the caption of every paint of the status label.
    struct PaintRecorder : QObject {
        const TLabel* label;
        QStringList painted;
        explicit PaintRecorder(const TLabel* l) : label(l) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted << label->Caption();
            return false;
        }
    } recorder(&form_->Label4);
    form_->Label4.installEventFilter(&recorder);

    Click(form_->Button1);  // returns after the read time-out; nothing ran the event loop
    form_->Label4.removeEventFilter(&recorder);
    EXPECT_EQ(State().status, kReadFailed);
    EXPECT_TRUE(recorder.painted.contains(kWait)) << recorder.painted.join("|").toStdString();
    EXPECT_TRUE(recorder.painted.contains(kReadFailed)) << recorder.painted.join("|").toStdString();
}

TEST_F(FormTest, ClosingAfterAReadReleasesThePort)
{
    CreateForm();
    ShowForm();
    ReachChannelRead();
    form_->close();
    form_.reset();
    TComPort another;  // the port is exclusive while held
    another.SetPort(sim_.DevicePath());
    EXPECT_NO_THROW(another.Open());
}

}  // namespace
