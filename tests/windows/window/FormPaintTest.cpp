// What reaches the screen: every Polish letter has a glyph in the window's fonts (also where
// Wine's own bitmap "MS Sans Serif" is installed, under an English code page), the status is
// painted before a handler goes on to block, and a shorter status leaves no trace of a longer one.
// And the port's hand-offs reach the window's thread in its loops.

#include "WindowFixture.h"

#include <atomic>
#include <thread>

#include "serial/windows/WideText.h"
#include "ui/windows/Win32ComSyncTarget.h"

namespace {

const wchar_t kPolishLetters[] = L"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";

// The letters of `text` that `font` has no glyph for.
std::wstring MissingGlyphs(HFONT font, const std::wstring& text)
{
    const HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ before = ::SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    std::wstring missing;
    if (::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) {
        missing = L"(no glyph table)";
    } else {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (glyphs[i] == 0xFFFF)
                missing += text[i];
        }
    }
    ::SelectObject(dc, before);
    ::DeleteDC(dc);
    return missing;
}

HFONT FontOf(HWND control)
{
    return reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
}

// Wine's own fonts, the bitmap "MS Sans Serif" among them, as a Windows installation has them.
void InstallWineFonts()
{
    WIN32_FIND_DATAW found{};
    const std::wstring folder = L"Z:\\usr\\share\\wine\\fonts\\";
    const HANDLE search = ::FindFirstFileW((folder + L"*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << "Wine's fonts (Debian fonts-wine) are missing";
    do {
        ::AddFontResourceExW((folder + found.cFileName).c_str(), FR_PRIVATE, nullptr);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

class FontTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FontTest, EveryPolishLetterHasAGlyphUnderAnEnglishCodePage)
{
    EXPECT_EQ(::GetACP(), 1252u) << "the session runs Wine under an English locale";
    if (GetParam())
        InstallWineFonts();
    CreateForm();
    for (const HWND control : {form_->Label2.Handle(), form_->Label3.Handle(), form_->Label4.Handle()}) {
        EXPECT_EQ(MissingGlyphs(FontOf(control), kPolishLetters), L"")
            << "face " << [&] {
                   const HDC dc = ::CreateCompatibleDC(nullptr);
                   const HGDIOBJ before = ::SelectObject(dc, FontOf(control));
                   wchar_t face[LF_FACESIZE] = {};
                   ::GetTextFaceW(dc, LF_FACESIZE, face);
                   ::SelectObject(dc, before);
                   ::DeleteDC(dc);
                   return Narrow(face);
               }();
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWineFonts, FontTest, ::testing::Bool());

// Pixels of `control`'s client area that are not the window colour, read from the screen.
int InkedPixels(HWND control, const RECT& area)
{
    const HDC dc = ::GetDC(control);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    int inked = 0;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            const COLORREF pixel = ::GetPixel(dc, x, y);
            inked += pixel != CLR_INVALID && pixel != face;
        }
    }
    ::ReleaseDC(control, dc);
    return inked;
}

TEST_F(WindowTest, StatusIsPaintedBeforeTheHandlerGoesOn)
{
    CreateForm();
    ShowForm();
    const HWND status = form_->Label4.Handle();
    // As the operations do it: the text, the repaint, then the thread blocks (no pumping here).
    form_->SetStatusText("Odczyt nieudany!");
    form_->RepaintNow();
    RECT whole{};
    ::GetClientRect(status, &whole);
    EXPECT_GT(InkedPixels(status, whole), 50);

    // The shorter text replaces the longer one without a trace, in the label and beside it.
    const LONG longWidth = whole.right;
    form_->SetStatusText("Odczyt udany.");
    form_->RepaintNow();
    RECT shorter{};
    ::GetClientRect(status, &shorter);
    ASSERT_LT(shorter.right, longWidth);
    const HWND window = form_->Handle();
    const RECT beside{40 + shorter.right, 16, 40 + longWidth, 16 + shorter.bottom};
    EXPECT_EQ(InkedPixels(window, beside), 0);

    form_->SetStatusText("");
    form_->RepaintNow();
    EXPECT_EQ(InkedPixels(window, RECT{40, 16, 40 + longWidth, 16 + shorter.bottom}), 0)
        << "an empty status leaves the top of the window blank";
}

std::atomic<int> g_callsRun{0};
DWORD g_callThread = 0;

void CALLBACK CloseBoxOnceServed(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (g_callsRun.load() < 2)
        return;
    ::KillTimer(nullptr, timer);
    if (const HWND box = ::GetActiveWindow())
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(Win32ComSyncTargetTest, CallsRunOnTheWindowThreadInTheLoopAndInAMessageBox)
{
    std::vector<std::string> failures;
    TWin32ComSyncTarget target([&failures](const std::exception& e) { failures.push_back(e.what()); });
    g_callsRun = 0;
    std::thread([&target] {
        target.Post([] {
            g_callThread = ::GetCurrentThreadId();
            ++g_callsRun;
        });
    }).join();
    EXPECT_EQ(g_callsRun.load(), 0) << "nothing runs before the thread dispatches messages";
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&message);
    EXPECT_EQ(g_callsRun.load(), 1);
    EXPECT_EQ(g_callThread, ::GetCurrentThreadId());

    // A failing call is shown like a handler's failure; the next one still runs, inside a box.
    std::thread([&target] {
        target.Post([] { throw std::runtime_error("Port Not Open"); });
        target.Post([] { ++g_callsRun; });
    }).join();
    ::SetTimer(nullptr, 0, 50, &CloseBoxOnceServed);
    ::MessageBoxW(nullptr, L"served meanwhile", L"test", MB_OK);
    EXPECT_EQ(g_callsRun.load(), 2);
    EXPECT_EQ(failures, (std::vector<std::string>{"Port Not Open"}));
}

}  // namespace
