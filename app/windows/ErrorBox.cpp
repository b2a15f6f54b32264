#include "app/windows/ErrorBox.h"

#include <vector>

#include "serial/windows/WideText.h"

std::wstring WithFullStop(const std::wstring& message)
{
    if (!message.empty() && message.back() > L'.')
        return message + L'.';
    return message;
}

namespace {

struct TWindowSearch {
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM search)
{
    auto& s = *reinterpret_cast<TWindowSearch*>(search);
    if (window != s.except && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
        s.found.push_back(window);
    return TRUE;
}

std::wstring WindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace

void TErrorBox::Show(const std::exception& failure) const
{
    Show(Widen(failure.what()));
}

void TErrorBox::Show(const std::wstring& message) const
{
    if (const HWND capture = ::GetCapture())
        ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
    const std::wstring text = WithFullStop(message);
    const std::wstring title = WindowText(applicationWindow_);

    // The box disables only its owner, the application window: every other window of the tool is
    // disabled here, so that clicks on the main window do nothing while the box is up.
    const HWND active = ::GetActiveWindow();
    TWindowSearch search{applicationWindow_, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&search));
    for (const HWND window : search.found)
        ::EnableWindow(window, FALSE);

    ::MessageBoxW(applicationWindow_, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);

    for (const HWND window : search.found) {
        if (::IsWindow(window))
            ::EnableWindow(window, TRUE);
    }
    if (active && ::IsWindow(active))
        ::SetActiveWindow(active);
}
