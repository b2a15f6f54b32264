// The port selector reads the system's list again each time it opens, by every way a user opens
// it, and each time the keyboard focus comes to it, with the selection rules of the Linux
// edition; no handler runs and the port object is left as it is.

#include "WindowFixture.h"

#include <algorithm>

#include "serial/windows/RegistryPortSource.h"
#include "tests/windows/AddedRegistryValues.h"

namespace {

constexpr bool on = true;

std::vector<std::wstring> Entries(const TDropDownList& list)
{
    std::vector<std::wstring> entries;
    for (int i = 0; i < list.Count(); ++i)
        entries.push_back(list.ItemText(i));
    return entries;
}

// Ways a user opens the list; each makes the control send CBN_DROPDOWN.
enum class Opening { ShowDropDown, F4, AltDown, Click };

void PrintTo(Opening opening, std::ostream* os)
{
    const char* names[] = {"ShowDropDown", "F4", "AltDown", "Click"};
    *os << names[static_cast<int>(opening)];
}

class PortSelectorRefreshTest : public WindowTest {
protected:
    HWND Selector() const { return form_->ComComboBox1.Handle(); }

    void OpenList(Opening opening)
    {
        switch (opening) {
        case Opening::ShowDropDown:
            ::SendMessageW(Selector(), CB_SHOWDROPDOWN, TRUE, 0);
            break;
        case Opening::F4:
            Focus(Selector());
            Press(VK_F4);
            break;
        case Opening::AltDown:
            Focus(Selector());
            // The context code (bit 29): the Alt key is down.
            ::PostMessageW(Selector(), WM_SYSKEYDOWN, VK_DOWN, 0x20000001);
            ::PostMessageW(Selector(), WM_SYSKEYUP, VK_DOWN, 0xE0000001);
            break;
        case Opening::Click: {
            RECT field{};
            ::GetClientRect(Selector(), &field);
            const LPARAM middle = MAKELPARAM(field.right / 2, field.bottom / 2);
            ::PostMessageW(Selector(), WM_LBUTTONDOWN, MK_LBUTTON, middle);
            ::PostMessageW(Selector(), WM_LBUTTONUP, 0, middle);
            break;
        }
        }
        Pump();
        ASSERT_TRUE(::SendMessageW(Selector(), CB_GETDROPPEDSTATE, 0, 0)) << "the list is open";
    }

    void CloseList()
    {
        ::SendMessageW(Selector(), CB_SHOWDROPDOWN, FALSE, 0);
        Pump();
        ASSERT_FALSE(::SendMessageW(Selector(), CB_GETDROPPEDSTATE, 0, 0));
    }

    // How many entries the open list has room for.
    int ShownInOpenList() const
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (!::GetComboBoxInfo(Selector(), &info) || !info.hwndList)
            return -1;
        RECT client{};
        ::GetClientRect(info.hwndList, &client);
        const auto itemHeight = static_cast<int>(::SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
        return itemHeight > 0 ? static_cast<int>(client.bottom) / itemHeight : -1;
    }

    // The entry the control itself shows as selected, and the selector's own idea of it.
    int Shown() const
    {
        const int shown = static_cast<int>(::SendMessageW(Selector(), CB_GETCURSEL, 0, 0));
        EXPECT_EQ(form_->ComComboBox1.ItemIndex(), shown);
        return shown;
    }
};

class PortSelectorOpeningTest : public PortSelectorRefreshTest,
                                public ::testing::WithParamInterface<Opening> {};

TEST_P(PortSelectorOpeningTest, ReadsTheListAgainAndKeepsThePortObjectAsItIs)
{
    CreateForm({"COM1", "COM2"});
    ShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 0);
    PickWithKeyboard(Selector(), 1);
    ASSERT_EQ(form_->ComPort1.Port(), "COM2");
    PlayChannelRead(38);  // what ComComboBox1Change would undo, were it run

    // Plugged in: the picked entry stays selected where it has moved to.
    source_->SetNames({"COM2", "COM10", "COM1"});
    ASSERT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1", L"COM2"})) << "not before";
    OpenList(GetParam());
    EXPECT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1", L"COM10", L"COM2"}));
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(ShownInOpenList(), 3) << "the open list is sized for the new entries";
    CloseList();

    // Pulled out: nothing selected, the port object keeps the name.
    source_->SetNames({"COM1"});
    OpenList(GetParam());
    EXPECT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1"}));
    EXPECT_EQ(Shown(), -1);
    CloseList();
    EXPECT_EQ(form_->ComPort1.Port(), "COM2");

    // Back again: the entry of the port object's port is selected again.
    source_->SetNames({"com2", "COM1"});
    OpenList(GetParam());
    EXPECT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1", L"com2"}));
    EXPECT_EQ(Shown(), 1);
    CloseList();

    EXPECT_EQ(form_->ComPort1.Port(), "COM2");
    EXPECT_FALSE(form_->ComPort1.Connected());
    EXPECT_EQ(form_->Label4.Caption(), L"Odczyt udany.") << "ComComboBox1Change did not run";
    EXPECT_EQ(Enabled(), (TEnabled{on, on, on}));
    EXPECT_TRUE(failures_.empty());
}

INSTANTIATE_TEST_SUITE_P(Openings, PortSelectorOpeningTest,
                         ::testing::Values(Opening::ShowDropDown, Opening::F4, Opening::AltDown, Opening::Click));

// Ways the keyboard focus comes to the selector from the rate selector (at start "Odczyt",
// "Zapis" and the channel box are disabled, so Tab goes from the rate back to the port).
enum class FocusMove { Tab, ShiftTab, SetFocus };

void PrintTo(FocusMove move, std::ostream* os)
{
    const char* names[] = {"Tab", "ShiftTab", "SetFocus"};
    *os << names[static_cast<int>(move)];
}

class PortSelectorFocusTest : public PortSelectorRefreshTest, public ::testing::WithParamInterface<FocusMove> {
protected:
    void MoveFocusToTheSelector(FocusMove move)
    {
        Focus(form_->ComboBox1.Handle());
        switch (move) {
        case FocusMove::Tab:
            Press(VK_TAB);
            break;
        case FocusMove::ShiftTab: {
            BYTE keys[256] = {};
            ::GetKeyboardState(keys);
            keys[VK_SHIFT] = 0x80;
            ::SetKeyboardState(keys);
            Press(VK_TAB);
            keys[VK_SHIFT] = 0;
            ::SetKeyboardState(keys);
            break;
        }
        case FocusMove::SetFocus:
            ::SetFocus(Selector());
            break;
        }
        Pump();
        ASSERT_EQ(::GetFocus(), Selector());
    }
};

TEST_P(PortSelectorFocusTest, ReadsTheListAgainSoThatTheArrowKeysPickFromIt)
{
    CreateForm({"COM1", "COM2"});
    ShowForm();
    PickWithKeyboard(Selector(), 1);
    ASSERT_EQ(form_->ComPort1.Port(), "COM2");

    // Plugged in: the picked entry stays selected where it has moved to.
    source_->SetNames({"COM2", "COM10", "COM1"});
    MoveFocusToTheSelector(GetParam());
    EXPECT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1", L"COM10", L"COM2"}));
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(form_->ComPort1.Port(), "COM2");

    // Pulled out: nothing selected, the port object keeps the name.
    source_->SetNames({"COM1"});
    MoveFocusToTheSelector(GetParam());
    EXPECT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1"}));
    EXPECT_EQ(Shown(), -1);
    EXPECT_EQ(form_->ComPort1.Port(), "COM2");

    // An adapter plugged in while the focus was elsewhere is there for the arrow key.
    source_->SetNames({"COM1", "COM7"});
    MoveFocusToTheSelector(GetParam());
    ASSERT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1", L"COM7"}));
    Press(VK_HOME);
    Press(VK_DOWN);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(form_->ComPort1.Port(), "COM7");
    EXPECT_TRUE(failures_.empty());
}

INSTANTIATE_TEST_SUITE_P(Moves, PortSelectorFocusTest,
                         ::testing::Values(FocusMove::Tab, FocusMove::ShiftTab, FocusMove::SetFocus));

// The window's activation gives the selector back the focus it had: no move to it, no reading.
TEST_F(PortSelectorRefreshTest, TheFocusGivenBackOnActivationReadsNothing)
{
    CreateForm({"COM1", "COM2"});
    ShowForm();
    Focus(Selector());
    const HWND other = ActivateAnotherProgram();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(::GetActiveWindow(), form_->Handle());

    source_->SetNames({"COM1", "COM2", "COM3"});
    ::SetForegroundWindow(form_->Handle());
    Pump();
    ASSERT_EQ(::GetActiveWindow(), form_->Handle());
    EXPECT_EQ(::GetFocus(), Selector());
    EXPECT_EQ(Entries(form_->ComComboBox1), (std::vector<std::wstring>{L"COM1", L"COM2"}));
    ::DestroyWindow(other);
}

TEST_F(PortSelectorRefreshTest, APortAddedToTheSystemsListIsListedAtTheNextOpeningAndGoesWhenRemoved)
{
    TRegistryPortSource system;
    form_ = std::make_unique<TForm1>(
        nullptr, [this](const std::exception& failure) { failures_.push_back(failure.what()); }, system);
    ShowForm();
    // The session's own COM1, and whatever the session's other programs have listed.
    const std::vector<std::wstring> atStart = Entries(form_->ComComboBox1);
    ASSERT_FALSE(atStart.empty());
    ASSERT_EQ(atStart.front(), L"COM1");
    ASSERT_EQ(Shown(), 0);

    TAddedRegistryValues added(L"HARDWARE\\DEVICEMAP\\SERIALCOMM");
    added.Add(L"\\Device\\MtRefresh0", L"COM27");
    Pump();
    EXPECT_EQ(Entries(form_->ComComboBox1), atStart) << "the list is read as it opens, not before";

    OpenList(Opening::Click);
    const std::vector<std::wstring> opened = Entries(form_->ComComboBox1);
    EXPECT_EQ(opened.size(), atStart.size() + 1);
    EXPECT_NE(std::find(opened.begin(), opened.end(), L"COM27"), opened.end());
    EXPECT_EQ(Shown(), 0);
    CloseList();

    added.Remove(L"\\Device\\MtRefresh0");
    OpenList(Opening::ShowDropDown);
    EXPECT_EQ(Entries(form_->ComComboBox1), atStart);
    EXPECT_EQ(Shown(), 0);
    CloseList();

    EXPECT_EQ(form_->ComPort1.Port(), "COM1");
    EXPECT_FALSE(form_->ComPort1.Connected()) << "listing opens no device";
    EXPECT_TRUE(failures_.empty());
    form_.reset();  // before the port source it reads
}

}  // namespace
