// A move to a screen of another density (WM_DPICHANGED): the window is laid out again from its
// 96-dpi layout, exactly as a window made at the new density, at the place the system suggests.

#include "WindowFixture.h"

#include <sstream>

#include "serial/windows/WideText.h"

namespace {

// Everything of the layout a density changes, control by control in the order they were made:
// the place and size, the font's height, and for a list the field's and the entries' heights
// and the open list's rectangle.
std::string LayoutOf(HWND window)
{
    std::ostringstream out;
    RECT client{};
    ::GetClientRect(window, &client);
    out << "client " << client << "\n";
    for (HWND control = ::GetWindow(window, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        wchar_t className[32] = {};
        ::GetClassNameW(control, className, 32);
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
        out << Narrow(className) << " " << Narrow(TextOf(control)) << " " << ClientRectOf(control) << " font "
            << font.lfHeight;
        if (std::wstring(className) == L"ComboBox") {
            RECT dropped{};
            ::SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            ::GetComboBoxInfo(control, &info);
            out << " field " << ::SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) << " entries "
                << ::SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0) << " open " << (dropped.bottom - dropped.top);
        }
        out << "\n";
    }
    return out.str();
}

void ChangeDpi(HWND window, int dpi, const RECT& suggested)
{
    RECT rect = suggested;
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}

TEST_F(WindowTest, DensityChangeLaysTheWindowOutAsIfMadeAtTheNewDensity)
{
    std::vector<std::pair<int, std::string>> madeAt;
    for (const int dpi : {96, 120, 144, 192}) {
        CreateForm({"COM1", "COM2"}, dpi);
        form_->SetStatusText("Odczyt nieudany!");
        ShowForm();
        madeAt.emplace_back(dpi, LayoutOf(form_->Handle()));
    }

    CreateForm({"COM1", "COM2"}, 96);
    form_->SetStatusText("Odczyt nieudany!");
    ShowForm();
    // Up, further up, down and back: each time the layout of a window made there.
    for (const int dpi : {144, 192, 120, 96}) {
        const RECT suggested{300 + dpi, 200, 300 + dpi + 700, 200 + 500};
        ChangeDpi(form_->Handle(), dpi, suggested);
        Pump();
        for (const auto& [madeDpi, layout] : madeAt) {
            if (madeDpi == dpi) {
                EXPECT_EQ(LayoutOf(form_->Handle()), layout) << "moved to " << dpi << " dpi";
            }
        }
        RECT outer{};
        ::GetWindowRect(form_->Handle(), &outer);
        EXPECT_EQ(outer.left, suggested.left) << dpi << " dpi: at the suggested place";
        EXPECT_EQ(outer.top, suggested.top) << dpi << " dpi";
        RECT client{};
        ::GetClientRect(form_->Handle(), &client);
        EXPECT_EQ(client.right, ::MulDiv(338, dpi, 96)) << dpi << " dpi: the client area is the layout's";
        EXPECT_EQ(client.bottom, ::MulDiv(219, dpi, 96)) << dpi << " dpi";
    }
    EXPECT_TRUE(failures_.empty());
}

TEST_F(WindowTest, DensityChangeKeepsTheStatusTheSelectionsAndTheEnabledStates)
{
    CreateForm();
    ShowForm();
    PickWithKeyboard(form_->ComboBox1.Handle(), 2);
    PlayChannelRead(38);
    Focus(form_->ComboBox2.Handle());

    ChangeDpi(form_->Handle(), 144, RECT{100, 100, 700, 600});
    Pump();
    EXPECT_EQ(form_->Label4.Caption(), L"Odczyt udany.");
    EXPECT_EQ(TextOf(form_->Label4.Handle()), L"Odczyt udany.");
    EXPECT_EQ(form_->RateIndex(), 2);
    EXPECT_EQ(form_->ChannelIndex(), 38);
    EXPECT_EQ(Enabled(), (TEnabled{true, true, true}));
    EXPECT_EQ(::GetFocus(), form_->ComboBox2.Handle());
    // The status label is sized to its text in the new font.
    const RECT status = ClientRectOf(form_->Label4.Handle());
    EXPECT_EQ(status.left, 60);
    EXPECT_EQ(status.top, 24);
    EXPECT_GE(status.bottom - status.top, 48) << "the status font at 48 pixels";
}

}  // namespace
