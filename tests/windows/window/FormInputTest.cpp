// The keyboard and the enabled states: tab order with disabled controls skipped, arrows in the
// lists, Space and Enter on the buttons, a handler only for a real move, a pick applied to the
// port object before the window's handler.

#include "WindowFixture.h"

namespace {

constexpr bool on = true;
constexpr bool off = false;

TEST_F(WindowTest, StartsWithNothingChosenAndTheFocusOnThePortSelector)
{
    CreateForm();
    ShowForm();
    EXPECT_EQ(::GetFocus(), form_->ComComboBox1.Handle());
    EXPECT_EQ(Enabled(), (TEnabled{off, off, off}));
    EXPECT_EQ(form_->ComboBox1.ItemIndex(), -1);
    EXPECT_EQ(form_->ComboBox2.ItemIndex(), -1);
    EXPECT_EQ(form_->Label4.Caption(), L"");
    EXPECT_EQ(form_->ComComboBox1.ItemIndex(), 0) << "the entry of the stored COM1";
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(form_->ComPort1.BaudRate(), br1200);
}

TEST_F(WindowTest, PortSelectorShowsNothingWhenNoEntryIsTheStoredPort)
{
    CreateForm({"COM3", "COM4"});
    EXPECT_EQ(form_->ComComboBox1.Count(), 2);
    EXPECT_EQ(form_->ComComboBox1.ItemIndex(), -1);
    EXPECT_EQ(form_->ComPort1.Port(), "COM1");
    CreateForm({"COM2", "com1", "COM10"});
    EXPECT_EQ(form_->ComComboBox1.ItemText(0), L"com1");
    EXPECT_EQ(form_->ComComboBox1.ItemText(1), L"COM10");
    EXPECT_EQ(form_->ComComboBox1.ItemIndex(), 0) << "matched ignoring case";
}

TEST_F(WindowTest, TabSkipsDisabledControlsInTheStoredOrder)
{
    CreateForm();
    ShowForm();
    // Where each Tab press takes the focus.
    const auto tabWalk = [this](int presses) {
        std::vector<HWND> visited;
        for (int i = 0; i < presses; ++i) {
            Press(VK_TAB);
            visited.push_back(::GetFocus());
        }
        return visited;
    };
    const HWND port = form_->ComComboBox1.Handle();
    const HWND rate = form_->ComboBox1.Handle();
    EXPECT_EQ(tabWalk(3), (std::vector<HWND>{rate, port, rate}));

    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    PlayChannelRead(38);
    Focus(port);
    EXPECT_EQ(tabWalk(5),
              (std::vector<HWND>{form_->Button1.Handle(), form_->Button2.Handle(), rate,
                                 form_->ComboBox2.Handle(), port}));
}

TEST_F(WindowTest, EnabledStatesFollowEachPick)
{
    CreateForm();
    form_->ComPort1.SetPort(kNoSuchPort);
    ShowForm();

    // A port pick before any rate: the port object takes the name, nothing else changes.
    PickWithKeyboard(form_->ComComboBox1.Handle(), 1);
    EXPECT_EQ(form_->ComPort1.Port(), "COM2");
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(Enabled(), (TEnabled{off, off, off}));

    PickWithKeyboard(form_->ComboBox1.Handle(), 2);
    EXPECT_EQ(Enabled(), (TEnabled{on, off, off}));
    EXPECT_EQ(form_->RateIndex(), 2);
    EXPECT_EQ(form_->ComPort1.BaudRate(), br1200) << "the read applies the rate, not the pick";

    PlayChannelRead(38);
    PickWithKeyboard(form_->ComboBox2.Handle(), 39);
    EXPECT_EQ(form_->Label4.Caption(), L"");
    EXPECT_EQ(Enabled(), (TEnabled{on, on, on}));

    form_->SetStatusText("Zapis udany.");
    PickWithKeyboard(form_->ComboBox1.Handle(), 1);
    EXPECT_EQ(form_->Label4.Caption(), L"");
    EXPECT_EQ(Enabled(), (TEnabled{on, on, on}));

    // A port pick greys out writing and keeps the channel shown.
    form_->SetStatusText("Odczyt udany.");
    PickWithKeyboard(form_->ComComboBox1.Handle(), 0);
    EXPECT_EQ(form_->ComPort1.Port(), "COM1");
    EXPECT_EQ(Enabled(), (TEnabled{on, off, off}));
    EXPECT_EQ(form_->ChannelIndex(), 39);
    EXPECT_EQ(form_->Label4.Caption(), L"");
    EXPECT_TRUE(failures_.empty());
}

TEST_F(WindowTest, PickOfAPortThatCannotBeOpenedWhileOpenShowsTheFailureAndRunsNoHandler)
{
    // COM1 is the session's simulated module; COM9 is mapped to nothing.
    CreateForm({"COM1", kNoSuchPort});
    ShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    form_->ComPort1.Open();  // as a read before would have left it
    PlayChannelRead(38);

    PickWithKeyboard(form_->ComComboBox1.Handle(), 1);
    EXPECT_EQ(failures_, (std::vector<std::string>{"Unable to open com port (Error: 2)"}));
    EXPECT_EQ(form_->Label4.Caption(), L"Odczyt udany.") << "ComComboBox1Change did not run";
    EXPECT_EQ(Enabled(), (TEnabled{on, on, on}));
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(form_->ComPort1.Port(), kNoSuchPort) << "the next read tries the new port";
    EXPECT_EQ(form_->ComComboBox1.ItemIndex(), 1);
}

TEST_F(WindowTest, TakingTheSelectedEntryAgainRunsNoHandler)
{
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 1);
    PlayChannelRead(10);
    // The control reports a selection change to the entry already selected (a click on it in
    // the open list): no move, so "Odczyt udany." and "Zapis" stay.
    for (TDropDownList* list : {static_cast<TDropDownList*>(&form_->ComComboBox1), &form_->ComboBox1, &form_->ComboBox2}) {
        ::SendMessageW(form_->Handle(), WM_COMMAND, MAKEWPARAM(list->Id(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list->Handle()));
        EXPECT_EQ(form_->Label4.Caption(), L"Odczyt udany.");
        EXPECT_EQ(Enabled(), (TEnabled{on, on, on}));
    }
    // Nor is a selection set from code.
    form_->SetChannelIndex(20);
    Pump();
    EXPECT_EQ(form_->Label4.Caption(), L"Odczyt udany.");
}

TEST_F(WindowTest, SpaceAndEnterOnAButtonClickIt)
{
    CreateForm();
    form_->ComPort1.SetPort(kNoSuchPort);
    ShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    for (const WPARAM key : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}}) {
        failures_.clear();
        form_->SetStatusText("");
        Focus(form_->Button1.Handle());
        Press(key);
        // The read ran: it showed the wait text and then failed to open the port.
        ASSERT_EQ(failures_.size(), 1u) << "key " << key;
        EXPECT_EQ(failures_[0], "Unable to open com port (Error: 2)");
        EXPECT_EQ(form_->Label4.Caption(), L"Proszę czekać...");
        EXPECT_EQ(Enabled(), (TEnabled{on, off, off}));
    }
    // Enter on a list is no click of any button.
    failures_.clear();
    Focus(form_->ComboBox1.Handle());
    Press(VK_RETURN);
    EXPECT_TRUE(failures_.empty());
}

}  // namespace
