// The window's frame, the place and size of every control, and the scaling to other densities.

#include "WindowFixture.h"

#include "protocol/RateTable.h"
#include "serial/windows/WideText.h"

namespace {

struct TPlaced {
    const char* name;
    // A function instead of a handle, because the table is built before any form exists and each
    // test makes its own; lambdas without captures convert to it.
    HWND (*control)(TForm1&);
    RECT bounds;  // left, top, right, bottom at 96 dpi
};

// Only controls of fixed size: the lists are 145 by 21 and the buttons 75 by 25. The labels depend
// on their font and are measured in their own tests.
const TPlaced kFixedControls[] = {
    {"ComComboBox1", [](TForm1& f) { return f.ComComboBox1.Handle(); }, {152, 72, 297, 93}},
    {"Button1", [](TForm1& f) { return f.Button1.Handle(); }, {88, 176, 163, 201}},
    {"Button2", [](TForm1& f) { return f.Button2.Handle(); }, {176, 176, 251, 201}},
    {"ComboBox1", [](TForm1& f) { return f.ComboBox1.Handle(); }, {152, 104, 297, 125}},
    {"ComboBox2", [](TForm1& f) { return f.ComboBox2.Handle(); }, {152, 136, 297, 157}},
};

// The size a caption's text takes in the label's own font, with the label's slack.
SIZE TextSize(HWND label, const std::wstring& text)
{
    const HDC dc = ::GetDC(label);
    // A fresh device context holds the system font, so the label's own must be selected before
    // measuring; the earlier one goes back before the release.
    const HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, before);
    ::ReleaseDC(label, dc);
    // The height is the font's line height, not the measured one, so it is the same for every
    // text, a single blank included.
    return {size.cx + TextSlack(metrics), metrics.tmHeight};
}

// Used in failure messages: a wrong text height is easier to explain when the face in use is
// known.
std::string FaceOf(HWND control)
{
    const HDC dc = ::GetDC(control);
    const HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ::SelectObject(dc, before);
    ::ReleaseDC(control, dc);
    return "face " + Narrow(face);
}

TEST_F(WindowTest, FrameIsAFixedToolWindowWithOnlyACloseBox)
{
    CreateForm();
    const HWND window = form_->Handle();
    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a plain truth test would pass with
    // just one of them.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_EQ(TextOf(window), L"Program konfiguracyjny Kovrel MT-307c");

    ShowForm();
    RECT outer{};
    ::GetWindowRect(window, &outer);
    // The place is checked on the outer rectangle but the size on the client area, since the
    // frame's thickness is the system's.
    EXPECT_EQ(outer.left, 482);
    EXPECT_EQ(outer.top, 265);
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, 338);
    EXPECT_EQ(client.bottom, 219);
    // A class brush given as a system colour is the colour's index plus one, which keeps index 0
    // apart from a null brush.
    EXPECT_EQ(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
}

TEST_F(WindowTest, ControlsSitAtTheirPlacesAndSizes)
{
    CreateForm();
    ShowForm();
    for (const TPlaced& placed : kFixedControls)
        EXPECT_EQ(ClientRectOf(placed.control(*form_)), placed.bounds) << placed.name;
}

TEST_F(WindowTest, ListsTakeNoTypedTextAndShowAtMostEightEntries)
{
    CreateForm();
    ShowForm();
    // The cast gives the first pointer the type of the other two; the braced list needs one common
    // type.
    for (TDropDownList* list : {static_cast<TDropDownList*>(&form_->ComComboBox1), &form_->ComboBox1, &form_->ComboBox2}) {
        const LONG_PTR style = ::GetWindowLongPtrW(list->Handle(), GWL_STYLE);
        // The low two bits are a number, not flags: 1 is simple, 2 is drop-down with an edit
        // field, 3 is drop-down list. Only the full comparison rules out typed text.
        EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
        EXPECT_FALSE(style & CBS_SORT);
        EXPECT_EQ(::SendMessageW(list->Handle(), CB_GETITEMHEIGHT, 0, 0), 13);
    }
    // The channel list holds 81 entries and opens 8 high.
    ASSERT_EQ(form_->ComboBox2.Count(), 81);
    EXPECT_EQ(form_->ComboBox2.ItemText(0), L"1");
    EXPECT_EQ(form_->ComboBox2.ItemText(80), L"81");
    // The channel list starts disabled, and a disabled control cannot take the focus.
    form_->ComboBox2.SetEnabled(true);
    Focus(form_->ComboBox2.Handle());
    ::SendMessageW(form_->ComboBox2.Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(form_->ComboBox2.Handle(), &info));
    RECT list{};
    ::GetClientRect(info.hwndList, &list);
    // Whole entries that fit: 8 entries of 13 pixels need 104, and the division accepts any height
    // from 104 to 116.
    EXPECT_EQ(list.bottom / 13, 8) << "list client height " << list.bottom;
    EXPECT_TRUE(::GetWindowLongPtrW(info.hwndList, GWL_STYLE) & WS_VSCROLL) << "a scroll bar for the rest";
    ::SendMessageW(form_->ComboBox2.Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    Pump();
}

// The rate list is the rate table's: a row added there is offered here, in the table's order.
TEST_F(WindowTest, RateListHoldsTheRateTableInItsOrder)
{
    CreateForm();
    // Must hold before the loop, which uses the same index for the list and the table.
    ASSERT_EQ(form_->ComboBox1.Count(), kRateCount);
    for (int index = 0; index < kRateCount; ++index)
        EXPECT_EQ(form_->ComboBox1.ItemText(index), std::to_wstring(RateTableRow(index)->serialRate)) << index;
}

TEST_F(WindowTest, ButtonsArePlainPushButtons)
{
    CreateForm();
    for (const TButton* button : {&form_->Button1, &form_->Button2}) {
        const LONG_PTR style = ::GetWindowLongPtrW(button->Handle(), GWL_STYLE);
        // BS_PUSHBUTTON is 0, so it can only be recognised by masking out the type and comparing;
        // a default button would give 1.
        EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << "never a default button";
    }
    EXPECT_EQ(TextOf(form_->Button1.Handle()), L"Odczyt");
    EXPECT_EQ(TextOf(form_->Button2.Handle()), L"Zapis");
}

TEST_F(WindowTest, CaptionsAreSizedToTheirTexts)
{
    CreateForm();
    ShowForm();
    const struct {
        TLabel& label;
        const wchar_t* text;
        POINT at;
    } captions[] = {
        {form_->Label1, L"Port szeregowy:", {40, 80}},
        {form_->Label2, L"Szybkość transmisji:", {40, 112}},
        {form_->Label3, L"Kanał radiowy:", {40, 144}},
    };
    for (const auto& c : captions) {
        EXPECT_EQ(TextOf(c.label.Handle()), c.text);
        const RECT r = ClientRectOf(c.label.Handle());
        const SIZE size = TextSize(c.label.Handle(), c.text);
        // The corner is fixed, while the far edges follow from the text measured in the label's
        // font.
        EXPECT_EQ(r, (RECT{c.at.x, c.at.y, c.at.x + size.cx, c.at.y + size.cy})) << Narrow(c.text);
        // The expected size comes from the label's own font, so the comparison above would accept
        // a font of any size; these limits catch a wrong one.
        EXPECT_GE(size.cy, 12) << FaceOf(c.label.Handle());
        EXPECT_LE(size.cy, 14) << FaceOf(c.label.Handle());
        // One line whatever the width: no word wrap can push the colon off.
        EXPECT_EQ(::GetWindowLongPtrW(c.label.Handle(), GWL_STYLE) & SS_TYPEMASK, SS_LEFTNOWORDWRAP);
    }
}

TEST_F(WindowTest, EveryStatusTextStartsAtTheSameLeftEdge)
{
    CreateForm();
    ShowForm();
    const HWND status = form_->Label4.Handle();
    // With no text the label is measured as one blank, so it keeps a full line's height and some
    // width.
    EXPECT_EQ(ClientRectOf(status), (RECT{40, 16, 40 + TextSize(status, L" ").cx, 16 + TextSize(status, L" ").cy}))
        << "empty at start: one blank wide";
    // The texts both grow and shrink, and the last one is empty, so the label must be sized anew
    // each time and return to one blank.
    for (const char* text : {"Odczyt nieudany!", "Proszę czekać...", "Odczyt udany.", "Zapis udany.", "Zapis nieudany!", ""}) {
        form_->SetStatusText(text);
        const std::wstring wide = Widen(text);
        const SIZE size = TextSize(status, wide.empty() ? L" " : wide);
        EXPECT_EQ(ClientRectOf(status), (RECT{40, 16, 40 + size.cx, 16 + size.cy})) << text;
        // The blank serves for measuring only: an empty status must leave the window text empty.
        EXPECT_EQ(TextOf(status), wide);
    }
}

TEST_F(WindowTest, AnotherDensityScalesFontsPlacesAndSizes)
{
    // 144 dpi is one and a half times the layout's 96, hence the factor 3/2 below.
    CreateForm({"COM1"}, 144);
    ShowForm();
    RECT client{};
    ::GetClientRect(form_->Handle(), &client);
    EXPECT_EQ(client.right, 507);
    // The layout's 219 times 3/2 is 328.5, and MulDiv rounds halves up.
    EXPECT_EQ(client.bottom, 329);  // 218.5 rounds up
    for (const TPlaced& placed : kFixedControls) {
        const RECT& b = placed.bounds;
        // Each edge is scaled by itself: Button1's {88, 176, 163, 201} becomes {132, 264, 245,
        // 302}, with 244.5 and 301.5 rounded up.
        EXPECT_EQ(ClientRectOf(placed.control(*form_)),
                  (RECT{::MulDiv(b.left, 3, 2), ::MulDiv(b.top, 3, 2), ::MulDiv(b.right, 3, 2), ::MulDiv(b.bottom, 3, 2)}))
            << placed.name;
    }
    const RECT caption = ClientRectOf(form_->Label1.Handle());
    EXPECT_EQ(caption.left, 60);
    EXPECT_EQ(caption.top, 120);
    // Just a lower limit, as the exact line height depends on the face; a font left at its 96-dpi
    // size, 12 to 14 pixels high, would fail.
    EXPECT_GE(caption.bottom - caption.top, 19) << "the window font at 16.5 pixels";
}

}  // namespace
