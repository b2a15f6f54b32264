#include "app/windows/ErrorBox.h"

#include <utility>
#include <vector>

#include "operations/FailureHint.h"
#include "serial/EComPort.h"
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

// A message box has one text: the hint is its second paragraph.
std::wstring BoxText(const std::wstring& message, const std::wstring& hint)
{
    std::wstring text = WithFullStop(message);
    if (!hint.empty())
        text += L"\n\n" + hint;
    return text;
}

}  // namespace

void TErrorBox::Show(const std::exception& failure)
{
    const auto* portFailure = dynamic_cast<const EComPort*>(&failure);
    Show(Widen(failure.what()), portFailure ? Widen(FailureHint(*portFailure)) : std::wstring());
}

void TErrorBox::Show(const std::wstring& message, const std::wstring& hint)
{
    queued_.push_back(BoxText(message, hint));
    if (showing_)
        return;  // the box that is up shows this one once it has been dismissed
    struct TShowing {
        bool& flag;
        explicit TShowing(bool& f) : flag(f) { flag = true; }
        ~TShowing() { flag = false; }
    } showing(showing_);
    ShowQueuedBoxes();
}

namespace {

// The box disables only its owner, the application window: every other window of the tool is
// disabled while boxes are up, so that clicks on the main window do nothing, and exactly those
// are enabled again afterwards, with the window that was active before active again.
class TDisabledWindows {
public:
    explicit TDisabledWindows(HWND applicationWindow) : active_(::GetActiveWindow())
    {
        TWindowSearch search{applicationWindow, {}};
        ::EnumThreadWindows(::GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&search));
        windows_ = std::move(search.found);
        for (const HWND window : windows_)
            ::EnableWindow(window, FALSE);
    }
    ~TDisabledWindows()
    {
        for (const HWND window : windows_) {
            if (::IsWindow(window))
                ::EnableWindow(window, TRUE);
        }
        if (active_ && ::IsWindow(active_))
            ::SetActiveWindow(active_);
    }
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;

private:
    HWND active_;
    std::vector<HWND> windows_;
};

}  // namespace

void TErrorBox::ShowQueuedBoxes()
{
    if (const HWND capture = ::GetCapture())
        ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
    // The windows stay disabled from one box to the next: the user answers them in a row.
    const TDisabledWindows disabled(applicationWindow_);
    while (!queued_.empty()) {
        const std::wstring text = std::move(queued_.front());
        queued_.pop_front();
        const std::wstring title = WindowText(applicationWindow_);
        ::MessageBoxW(applicationWindow_, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    }
}
