// The start-up benchmark's anchor on Windows: a Win32 window with the tool's controls (the same
// frame, caption, font, places, texts, list entries and enabled states) and no logic: no port
// object, no port listing, no handlers, no icon. What the system itself costs for this window.
#include <windows.h>

#include <string>

#include "ui/windows/WindowFonts.h"

namespace {

constexpr const wchar_t* kClassName = L"TAnchorForm";

// Handles just the caption colours and the end of the program; the rest, closing included, goes to
// the system's default, which destroys the window on WM_CLOSE and so leads to WM_DESTROY here.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Sent by a static control before it is drawn. The text background and the returned brush must
    // be the same colour, or the caption would show as a patch on the window. The brush belongs to
    // the system and is not to be deleted.
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    // Ends the message loop in wWinMain; the 0 becomes the program's exit code.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

// Creates a visible child and gives it its font, since a child control does not take over its
// parent's. The control keeps just the handle, so the font has to outlive it.
HWND Control(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int left, int top,
             int width, int height, HFONT font)
{
    const HWND control = ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, left, top,
                                           width, height, parent, nullptr,
                                           ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// The label starts at 1 by 1 pixel and is then sized to its measured text, so a caption needs no
// width typed out. The final call changes the size alone: position and z-order stay.
void Caption(HWND parent, const wchar_t* text, int left, int top, HFONT font)
{
    const HWND label = Control(parent, L"STATIC", text, SS_NOPREFIX | SS_LEFTNOWORDWRAP, left, top,
                               1, 1, font);
    const HDC dc = ::GetDC(label);
    // WM_SETFONT does not select the font into a DC obtained here, so without this the text would
    // be measured in the default font. The former font goes back before the DC is released.
    const HGDIOBJ before = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
    ::SelectObject(dc, before);
    ::ReleaseDC(label, dc);
    ::SetWindowPos(label, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER);
}

HWND List(HWND parent, int top, HFONT font)
{
    // For a drop-down list the height covers the opened list as well as the closed field: 8 * 13 +
    // 21 = 125 pixels. With 21 alone there would be little or no room for entries.
    return Control(parent, L"COMBOBOX", L"",
                   WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 152, top, 145,
                   8 * 13 + 21, font);
}

// With CBS_HASSTRINGS the combo box keeps its own copy of the text, so a temporary string may be
// passed.
void Add(HWND list, const std::wstring& entry)
{
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A class background given as a system colour must be the colour's index plus one, cast to a
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    ::RegisterClassExW(&windowClass);

    // The layout and the entries are typed out, not taken from ui/ or protocol/: the anchor
    // stands for another program, one without our layers.
    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    // The wanted client area. AdjustWindowRectEx grows it outwards by the borders and the caption,
    // making left and top negative, hence the differences used as width and height below.
    RECT frame{0, 0, 338, 219};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_TOOLWINDOW);
    // Created without WS_VISIBLE, so that the controls are in place before the window is first
    // shown.
    const HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClassName,
                                          L"Program konfiguracyjny Kovrel MT-307c", style, 482, 265,
                                          frame.right - frame.left, frame.bottom - frame.top,
                                          nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    // Both fonts stay in scope until the message loop has ended, as the controls use their handles
    // until then.
    const TFont font = CreateWindowFont(kWindowFontPixels);
    const TFont statusFont = CreateWindowFont(kStatusFontPixels);

    // The order of creation is the Tab order: port, read, write, rate, channel. Moving a control
    // in the code moves it there too.
    const HWND port = List(window, 72, font.Handle());
    Add(port, L"COM1");
    ::SendMessageW(port, CB_SETCURSEL, 0, 0);
    const HWND read = Control(window, L"BUTTON", L"Odczyt", WS_TABSTOP | BS_PUSHBUTTON, 88, 176, 75,
                              25, font.Handle());
    const HWND write = Control(window, L"BUTTON", L"Zapis", WS_TABSTOP | BS_PUSHBUTTON, 176, 176,
                               75, 25, font.Handle());
    // No entry is selected here or in the channel list, so both start out blank.
    const HWND rate = List(window, 104, font.Handle());
    for (const wchar_t* entry : {L"1200", L"2400", L"4800", L"9600"})
        Add(rate, entry);
    const HWND channel = List(window, 136, font.Handle());
    for (int number = 1; number <= 81; ++number)
        Add(channel, std::to_wstring(number));
    Caption(window, L"Port szeregowy:", 40, 80, font.Handle());
    Caption(window, L"Szybkość transmisji:", 40, 112, font.Handle());
    Caption(window, L"Kanał radiowy:", 40, 144, font.Handle());
    Caption(window, L" ", 40, 16, statusFont.Handle());
    ::EnableWindow(read, FALSE);
    ::EnableWindow(write, FALSE);
    ::EnableWindow(channel, FALSE);

    ::ShowWindow(window, SW_SHOWNORMAL);
    ::SetFocus(port);
    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; comparing with > 0 stops on both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Gives the window dialog keys such as Tab. A message it has handled is already processed
        // and must not be dispatched a second time.
        if (::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
