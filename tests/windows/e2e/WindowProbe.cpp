// Reports where the running tool's window and controls are on the screen and what they show,
// so that a script can click and type at them (xdotool) and check the outcome. One line each:
//   window LEFT TOP RIGHT BOTTOM          the outer frame
//   NAME X Y ENABLED INDEX                a control's centre; INDEX is a list's selection
//   status TEXT                           the status label's text (UTF-8)
//   enabled 0|1                           whether the window takes input
//   box X Y TITLE|TEXT                    a message box that is up: its centre, caption, text
// Exits 1 when the window is not there.

#include <windows.h>

#include <cstdio>
#include <string>

#include "ui/windows/TForm1.h"
#include "serial/windows/WideText.h"

namespace {

void Report(const char* name, HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    const LRESULT index = ::SendMessageW(control, CB_GETCURSEL, 0, 0);
    std::printf("%s %ld %ld %d %ld\n", name, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                ::IsWindowEnabled(control) ? 1 : 0, static_cast<long>(index));
}

BOOL CALLBACK ReportStatus(HWND child, LPARAM window)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT topLeft{r.left, r.top};
    ::ScreenToClient(reinterpret_cast<HWND>(window), &topLeft);
    wchar_t className[16] = {};
    ::GetClassNameW(child, className, 16);
    if (std::wstring(className) == L"Static" && topLeft.y == 16) {
        wchar_t text[128] = {};
        ::GetWindowTextW(child, text, 128);
        std::printf("status %s\n", Narrow(text).c_str());
    }
    return TRUE;
}

BOOL CALLBACK FindBoxText(HWND child, LPARAM text)
{
    wchar_t className[16] = {};
    ::GetClassNameW(child, className, 16);
    if (std::wstring(className) == L"Static" && ::GetWindowTextLengthW(child) > 0) {
        wchar_t line[256] = {};
        ::GetWindowTextW(child, line, 256);
        *reinterpret_cast<std::wstring*>(text) = line;
    }
    return TRUE;
}

void ReportBox()
{
    const HWND box = ::FindWindowW(L"#32770", nullptr);
    if (!box || !::IsWindowVisible(box))
        return;
    RECT r{};
    ::GetWindowRect(box, &r);
    wchar_t title[128] = {};
    ::GetWindowTextW(box, title, 128);
    std::wstring text;
    ::EnumChildWindows(box, &FindBoxText, reinterpret_cast<LPARAM>(&text));
    std::printf("box %ld %ld %s|%s\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2,
                Narrow(title).c_str(), Narrow(text).c_str());
}

}  // namespace

int wmain()
{
    const HWND window = ::FindWindowW(L"TForm1", L"Program konfiguracyjny Kovrel MT-307c");
    if (!window)
        return 1;
    // A window caught while it makes its controls is not there yet: its controls would read 0,0.
    for (const int id : {kIdComComboBox1, kIdButton1, kIdButton2, kIdComboBox1, kIdComboBox2})
        if (!::GetDlgItem(window, id))
            return 1;
    RECT outer{};
    ::GetWindowRect(window, &outer);
    std::printf("window %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
    Report("port", ::GetDlgItem(window, kIdComComboBox1));
    Report("read", ::GetDlgItem(window, kIdButton1));
    Report("write", ::GetDlgItem(window, kIdButton2));
    Report("rate", ::GetDlgItem(window, kIdComboBox1));
    Report("channel", ::GetDlgItem(window, kIdComboBox2));
    ::EnumChildWindows(window, &ReportStatus, reinterpret_cast<LPARAM>(window));
    std::printf("enabled %d\n", ::IsWindowEnabled(window) ? 1 : 0);
    ReportBox();
    return 0;
}
