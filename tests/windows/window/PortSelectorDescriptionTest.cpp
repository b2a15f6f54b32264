// The port selector's open list names each port's device beside it, read with the list; the
// entries' texts, the closed field and the picks stay the names.

#include "WindowFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "FakeAnnotations.h"
#include "tests/support/FakePortDescriber.h"

namespace {

class PortSelectorDescriptionTest : public WindowTest {
protected:
    HWND Selector() const { return form_->ComComboBox1.Handle(); }

    COMBOBOXINFO Info() const
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ::GetComboBoxInfo(Selector(), &info);
        return info;
    }

    void OpenList()
    {
        ::SendMessageW(Selector(), CB_SHOWDROPDOWN, TRUE, 0);
        Pump();
        ASSERT_TRUE(::SendMessageW(Selector(), CB_GETDROPPEDSTATE, 0, 0));
        ::UpdateWindow(Info().hwndList);
    }

    void CloseList()
    {
        ::SendMessageW(Selector(), CB_SHOWDROPDOWN, FALSE, 0);
        Pump();
    }

    std::vector<std::wstring> Entries() const
    {
        std::vector<std::wstring> entries;
        for (int i = 0; i < form_->ComComboBox1.Count(); ++i)
            entries.push_back(form_->ComComboBox1.ItemText(i));
        return entries;
    }

    // The width of `text` in the selector's font.
    LONG TextWidth(const std::wstring& text) const
    {
        const HDC dc = ::GetDC(Selector());
        const HGDIOBJ before = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(Selector(), WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, before);
        ::ReleaseDC(Selector(), dc);
        return size.cx;
    }

    // Pixels of `area` in `window` unlike each scan line's background, right of where
    // "name — " ends when the text starts at the area's left; two pixels in from its edges,
    // clear of a focus rectangle.
    int InkBeside(HWND window, RECT area, const std::wstring& name) const
    {
        const LONG from = area.left + TextWidth(name + L" \u2014 ") + 3;
        const HDC dc = ::GetDC(window);
        int ink = 0;
        for (LONG y = area.top + 2; y < area.bottom - 2; ++y) {
            const COLORREF background = ::GetPixel(dc, area.right - 3, y);
            for (LONG x = from; x < area.right - 3; ++x)
                ink += ::GetPixel(dc, x, y) != background;
        }
        ::ReleaseDC(window, dc);
        return ink;
    }

    int InkBesideName(int row) const
    {
        RECT item{};
        ::SendMessageW(Info().hwndList, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return InkBeside(Info().hwndList, item, form_->ComComboBox1.ItemText(row));
    }

    TFakePortDescriber describer_{{{"COM5", "USB-SERIAL CH340 (COM5)"},
                                   {"COM3", "Prolific USB-to-Serial Comm Port (COM3)"}}};
};

// Where MT_PORT_LIST_PICTURE names a file, the screen around the window and its open list as a
// 24-bit BMP, for the README.
void SaveScreenPicture(HWND form, HWND list)
{
    const char* path = std::getenv("MT_PORT_LIST_PICTURE");
    if (!path || !*path)
        return;
    RECT frame{}, dropped{};
    ::GetWindowRect(form, &frame);
    ::GetWindowRect(list, &dropped);
    const RECT area{frame.left, frame.top, std::max(frame.right, dropped.right) + 8,
                    std::max(frame.bottom, dropped.bottom) + 8};
    const int width = area.right - area.left, height = area.bottom - area.top;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ::GdiFlush();
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + rowBytes * height),
                                0, 0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    if (FILE* out = std::fopen(path, "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, rowBytes, static_cast<std::size_t>(height), out);
        std::fclose(out);
    }
    ::SelectObject(memory, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

TEST_F(PortSelectorDescriptionTest, OpenListDrawsTheFriendlyNamesWhileTheEntriesAndThePickAreTheNames)
{
    CreateForm({"COM5", "COM1", "COM3"});
    form_->ComComboBox1.SetPortDescriber(&describer_);
    ShowForm();
    EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"COM1", L"COM3", L"COM5"}));

    OpenList();
    EXPECT_EQ(InkBesideName(0), 0) << "a port without a description shows its name alone";
    EXPECT_GT(InkBesideName(1), 20);
    EXPECT_GT(InkBesideName(2), 20);
    RECT list{};
    ::GetClientRect(Info().hwndList, &list);
    // Windows' own " (COM3)" is not drawn: the list is as wide as the line without it needs.
    const LONG longest = TextWidth(L"COM3 \u2014 Prolific USB-to-Serial Comm Port");
    EXPECT_GE(list.right, longest + 2) << "widened to its longest line";
    EXPECT_LT(list.right, TextWidth(L"COM3 \u2014 Prolific USB-to-Serial Comm Port (COM3)"));
    EXPECT_EQ(ClientRectOf(Selector()).right - ClientRectOf(Selector()).left, 145) << "the field keeps its size";
    SaveScreenPicture(form_->Handle(), Info().hwndList);
    CloseList();

    // The pick, the field and the port object get the name alone.
    PickWithKeyboard(Selector(), 2);
    EXPECT_EQ(form_->ComPort1.Port(), "COM5");
    EXPECT_EQ(form_->ComComboBox1.Text(), "COM5");
    EXPECT_EQ(form_->ComComboBox1.ItemText(2), L"COM5");
    ::UpdateWindow(Selector());
    EXPECT_GT(InkBeside(Selector(), Info().rcItem, L""), 0) << "the field shows the name";
    EXPECT_EQ(InkBeside(Selector(), Info().rcItem, L"COM5"), 0) << "and nothing beside it";
    EXPECT_EQ(describer_.askedFor, (std::vector<std::string>{"COM1", "COM3", "COM5"}));
    EXPECT_TRUE(failures_.empty());
}

// An adapter swapped for another under the same name is told apart at the next opening.
TEST_F(PortSelectorDescriptionTest, AreReadAgainEachTimeTheListOpens)
{
    CreateForm({"COM5", "COM1", "COM3"});
    form_->ComComboBox1.SetPortDescriber(&describer_);
    ShowForm();
    const int atStart = describer_.calls;

    describer_.SetDescriptions({{"COM1", "Communications Port (COM1)"}});
    OpenList();
    EXPECT_EQ(describer_.calls, atStart + 1);
    EXPECT_GT(InkBesideName(0), 20);
    EXPECT_EQ(InkBesideName(1), 0);
    EXPECT_EQ(InkBesideName(2), 0);
    CloseList();
    EXPECT_EQ(form_->ComPort1.Port(), "COM1") << "opening the list is no pick";
}

// A screen reader hears each entry of the open list by the line it shows: the list's own
// accessibility would name it by its text, the port alone. The names follow each reading of the
// list, and none is left behind for an entry that went.
TEST_F(PortSelectorDescriptionTest, EntriesAreNamedForScreenReadersByTheirLines)
{
    CreateForm({"COM5", "COM1", "COM3"});
    form_->ComComboBox1.SetPortDescriber(&describer_);
    FakeAnnotations annotations;
    form_->ComComboBox1.SetEntryAnnotations(&annotations);
    const HWND list = Info().hwndList;
    const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
    using TCall = FakeAnnotations::TCall;
    EXPECT_EQ(annotations.calls,
              (std::vector<TCall>{{"name", list, client, 1, false, VT_LPWSTR, 0, L"COM1"},
                                  {"name", list, client, 2, false, VT_LPWSTR, 0, L"COM3 \u2014 Prolific USB-to-Serial Comm Port"},
                                  {"name", list, client, 3, false, VT_LPWSTR, 0, L"COM5 \u2014 USB-SERIAL CH340"}}));

    // COM3 unplugged: the next opening names two entries, after taking the three names away.
    annotations.calls.clear();
    source_->SetNames({"COM5", "COM1"});
    ShowForm();
    OpenList();
    CloseList();
    EXPECT_EQ(annotations.calls,
              (std::vector<TCall>{{"clear name", list, client, 1, false, VT_EMPTY, 0},
                                  {"clear name", list, client, 2, false, VT_EMPTY, 0},
                                  {"clear name", list, client, 3, false, VT_EMPTY, 0},
                                  {"name", list, client, 1, false, VT_LPWSTR, 0, L"COM1"},
                                  {"name", list, client, 2, false, VT_LPWSTR, 0, L"COM5 \u2014 USB-SERIAL CH340"}}));

    // Going away, the owner takes its names back from the service.
    annotations.calls.clear();
    form_->ComComboBox1.SetEntryAnnotations(nullptr);
    EXPECT_EQ(annotations.calls.size(), 2u);
    for (const TCall& call : annotations.calls)
        EXPECT_EQ(call.what, "clear name");
    EXPECT_TRUE(failures_.empty());
}

}  // namespace
