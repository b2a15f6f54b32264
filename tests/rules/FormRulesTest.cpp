// The window's state table, without any toolkit: what each pick and each cut-short operation
// does to "Odczyt", "Zapis", the channel box and the status label, from each of the window's
// three states. The completed reads and writes are the operations' own tests; here a read or
// write meets a port that cannot be opened or is closed, so it runs on every platform.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "operations/FormHandlers.h"
#include "operations/StatusTexts.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "tests/support/RecordingView.h"

namespace {

struct TControls {
    bool read;
    bool write;
    bool channelBox;
    int channel;
    std::string status;
    bool operator==(const TControls&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TControls& c)
{
    return out << "{Odczyt " << c.read << ", Zapis " << c.write << ", channel box " << c.channelBox
               << " at " << c.channel << ", \"" << c.status << "\"}";
}

enum class TEvent { PortPicked, RatePicked, ChannelPicked, ReadCutShort, WriteCutShort };

const char* NameOf(TEvent event)
{
    switch (event) {
    case TEvent::PortPicked: return "port picked";
    case TEvent::RatePicked: return "rate picked";
    case TEvent::ChannelPicked: return "channel picked";
    case TEvent::ReadCutShort: return "read cut short";
    case TEvent::WriteCutShort: return "write cut short";
    }
    return "?";
}

constexpr int kChannel = 38;
const TControls kNothingChosen{false, false, false, -1, ""};
const TControls kRateChosen{true, false, false, -1, ""};
const TControls kRateChosenAfterRead{true, false, false, kChannel, "Odczyt nieudany!"};
const TControls kChannelRead{true, true, true, kChannel, "Odczyt udany."};
const TControls kChannelWritten{true, true, true, kChannel, "Zapis udany."};

struct TRow {
    TControls before;
    TEvent event;
    TControls after;
};

const std::vector<TRow> kTable = {
    // A port pick greys out writing, keeps "Odczyt" and the channel shown, clears the status.
    {kNothingChosen, TEvent::PortPicked, kNothingChosen},
    {kRateChosen, TEvent::PortPicked, kRateChosen},
    {kRateChosenAfterRead, TEvent::PortPicked, {true, false, false, kChannel, ""}},
    {kChannelRead, TEvent::PortPicked, {true, false, false, kChannel, ""}},
    {kChannelWritten, TEvent::PortPicked, {true, false, false, kChannel, ""}},
    // A rate pick enables "Odczyt" and clears the status; nothing else changes.
    {kNothingChosen, TEvent::RatePicked, kRateChosen},
    {kRateChosen, TEvent::RatePicked, kRateChosen},
    {kRateChosenAfterRead, TEvent::RatePicked, {true, false, false, kChannel, ""}},
    {kChannelRead, TEvent::RatePicked, {true, true, true, kChannel, ""}},
    // A channel pick only clears the status (possible in Channel read alone).
    {kChannelRead, TEvent::ChannelPicked, {true, true, true, kChannel, ""}},
    {kChannelWritten, TEvent::ChannelPicked, {true, true, true, kChannel, ""}},
    // A failure of the port leaves every enabled state and "Proszę czekać..." on the screen.
    {kRateChosen, TEvent::ReadCutShort, {true, false, false, -1, kStatusWait}},
    {kRateChosenAfterRead, TEvent::ReadCutShort, {true, false, false, kChannel, kStatusWait}},
    {kChannelRead, TEvent::ReadCutShort, {true, true, true, kChannel, kStatusWait}},
    {kChannelRead, TEvent::WriteCutShort, {true, true, true, kChannel, kStatusWait}},
    {kChannelWritten, TEvent::WriteCutShort, {true, true, true, kChannel, kStatusWait}},
};

class FormRulesTest : public ::testing::TestWithParam<TRow> {
protected:
    FormRulesTest()
    {
        // Nothing here may reach a real device: the stored "COM1" is replaced at once.
        port_.SetPort(MT_UNOPENABLE_PORT);
        port_.SetBaudRate(br1200);
    }

    void Set(const TControls& c)
    {
        view_.readEnabled = c.read;
        view_.writeEnabled = c.write;
        view_.selectorEnabled = c.channelBox;
        view_.channelIndex = c.channel;
        view_.status = c.status;
        view_.rateIndex = c.read ? 0 : -1;
    }

    TControls Get() const
    {
        return {view_.readEnabled, view_.writeEnabled, view_.selectorEnabled,
                view_.channelIndex, view_.status};
    }

    const std::vector<std::string>& Calls() const { return view_.calls; }

    TComPort port_;
    TRecordingView view_;
    TFormHandlers handlers_{port_, view_};
};

TEST_P(FormRulesTest, EventTakesTheWindowToItsNextState)
{
    const TRow& row = GetParam();
    Set(row.before);
    switch (row.event) {
    case TEvent::PortPicked: handlers_.ComComboBox1Change(); break;
    case TEvent::RatePicked: handlers_.ComboBox1Change(); break;
    case TEvent::ChannelPicked: handlers_.ComboBox2Change(); break;
    case TEvent::ReadCutShort:
        EXPECT_THROW(handlers_.Button1Click(), EComPort);
        break;
    case TEvent::WriteCutShort:
        EXPECT_THROW(handlers_.Button2Click(), EComPort);
        break;
    }
    EXPECT_EQ(Get(), row.after) << "from " << row.before << " after " << NameOf(row.event);
    // Each handler repaints once, as its last step for a pick, and before it contacts the port
    // for an operation: the new status is on the screen either way.
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back(), "repaint");
    EXPECT_EQ(view_.Repaints(), 1);
    EXPECT_FALSE(port_.Connected());
}

INSTANTIATE_TEST_SUITE_P(StateTable, FormRulesTest, ::testing::ValuesIn(kTable));

// The orders the window's controls see, which decide what the repaint shows.
TEST(FormRulesOrderTest, SelectorHandlersChangeTheControlsInTheirOrderAndRepaintLast)
{
    TComPort port;
    port.SetPort(MT_UNOPENABLE_PORT);
    TRecordingView view;
    TFormHandlers handlers(port, view);

    handlers.ComComboBox1Change();
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"selector:0", "write:0", "status:", "repaint"}));
    view.calls.clear();
    handlers.ComboBox1Change();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"status:", "read:1", "repaint"}));
    view.calls.clear();
    handlers.ComboBox2Change();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"status:", "repaint"}));
}

}  // namespace
