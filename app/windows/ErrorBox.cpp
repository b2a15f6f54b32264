#include "app/windows/ErrorBox.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/windows/ApplicationWindow.h"
#include "operations/FailureHint.h"
#include "serial/windows/WideText.h"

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

// A message box has one text: the hint is its second paragraph.
std::wstring BoxText(const TErrorBoxText& box)
{
    std::wstring text = Widen(WithFullStop(box.message));
    if (!box.hint.empty())
        text += L"\n\n" + Widen(box.hint);
    return text;
}

}  // namespace

void TErrorBox::Show(const std::exception& failure)
{
    boxes_.Show(ErrorBoxTextOf(failure), [this] { ShowQueuedBoxes(); });
}

void TErrorBox::Show(const std::string& message, const std::string& hint)
{
    boxes_.Show({message, hint}, [this] { ShowQueuedBoxes(); });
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
    while (const std::optional<TErrorBoxText> box = boxes_.TakeNext()) {
        const std::wstring text = BoxText(*box);
        const std::wstring title = WindowText(applicationWindow_);
        ::MessageBoxW(applicationWindow_, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    }
}
