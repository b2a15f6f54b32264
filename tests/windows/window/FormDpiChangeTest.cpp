// A move to a screen of another density (WM_DPICHANGED): the window is laid out again from its
// 96-dpi layout, exactly as a window made at the new density, at the place the system suggests.

#include "WindowFixture.h"

#include <sstream>

#include "serial/windows/WideText.h"

namespace {

// The width of one of the window's icons, 0 when it has none.
int IconWidth(HWND window, WPARAM kind)
{
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, kind, 0));
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The open list's width, the field's own or wider.
LRESULT OpenListWidth(HWND list)
{
    return ::SendMessageW(list, CB_GETDROPPEDWIDTH, 0, 0);
}

// Everything of the layout a density changes, control by control in the order they were made:
// the window's icons, the place and size, the font's height, and for a list the field's and the
// entries' heights and the open list's rectangle and width.
std::string LayoutOf(HWND window)
{
    std::ostringstream out;
    RECT client{};
    ::GetClientRect(window, &client);
    out << "client " << client << " icons " << IconWidth(window, ICON_BIG) << " " << IconWidth(window, ICON_SMALL)
        << "\n";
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
                << ::SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0) << " open " << (dropped.bottom - dropped.top)
                << " wide " << OpenListWidth(control);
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

// A port whose line is wider than the field at every density, so that the open list is as wide
// as its lines need.
const std::string kLongPort = "COM1-of-an-adapter-with-a-rather-long-name";

// More such ports than the open list shows at once: it has its scroll bar.
const std::vector<std::string> kNinePorts(9, kLongPort);

TEST_F(WindowTest, DensityChangeLaysTheWindowOutAsIfMadeAtTheNewDensity)
{
    std::vector<std::pair<int, std::string>> madeAt;
    for (const int dpi : {96, 120, 144, 192}) {
        CreateForm(kNinePorts, dpi);
        form_->SetStatusText("Odczyt nieudany!");
        ShowForm();
        madeAt.emplace_back(dpi, LayoutOf(form_->Handle()));
    }

    CreateForm(kNinePorts, 96);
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

// The system's sizes at the window's density, not the primary screen's: the open list's scroll
// bar (the same nine lines, so only the scroll bar differs from eight) and the icons.
TEST_F(WindowTest, TheOpenListsScrollBarAndTheIconsAreThoseOfTheWindowsDensity)
{
    const struct {
        int dpi;
        int scrollBar;
        int bigIcon;
        int smallIcon;
    } cases[] = {{96, 17, 32, 16}, {144, 26, 48, 24}, {192, 34, 64, 32}};
    for (const auto& c : cases) {
        CreateForm(std::vector<std::string>(8, kLongPort), c.dpi);
        const LRESULT eight = OpenListWidth(form_->ComComboBox1.Handle());
        CreateForm(kNinePorts, c.dpi);
        EXPECT_EQ(OpenListWidth(form_->ComComboBox1.Handle()) - eight, c.scrollBar) << c.dpi << " dpi";
        EXPECT_EQ(IconWidth(form_->Handle(), ICON_BIG), c.bigIcon) << c.dpi << " dpi";
        EXPECT_EQ(IconWidth(form_->Handle(), ICON_SMALL), c.smallIcon) << c.dpi << " dpi";
    }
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
