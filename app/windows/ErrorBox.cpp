#include "app/windows/ErrorBox.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/windows/ApplicationWindow.h"
#include "operations/FailureHint.h"
#include "serial/windows/WideText.h"
#include "ui/WindowPlacement.h"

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

// PROPID_ACC_NAME, defined here so that no import library has to supply it.
constexpr GUID kAccessibleNameProperty = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// The control of a message box that holds its text.
constexpr int kMessageBoxTextId = 0xFFFF;

// Where the hook below finds the text to give the box it sees activated: a property of the box's
// owner while the box is up.
constexpr const wchar_t* kSpokenTextProperty = L"mt307c.SpokenBoxText";

// Gives the message box that the owner's thread activates next the accessible name `spoken` on
// its text control, and takes it back when the box has gone. MessageBoxW offers no handle to its
// box before it is on the screen, so a thread hook meets it as it is activated, before a screen
// reader is told of it.
class TSpokenBoxText {
public:
    TSpokenBoxText(HWND owner, IAccPropServices* annotations, std::wstring spoken)
        : owner_(owner), annotations_(annotations), spoken_(std::move(spoken))
    {
        if (!annotations_ || !::SetPropW(owner_, kSpokenTextProperty, this))
            return;
        hook_ = ::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~TSpokenBoxText()
    {
        if (hook_)
            ::UnhookWindowsHookEx(hook_);
        if (annotations_)
            ::RemovePropW(owner_, kSpokenTextProperty);
        if (annotated_)
            annotations_->ClearHwndProps(annotated_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         &kAccessibleNameProperty, 1);
    }
    TSpokenBoxText(const TSpokenBoxText&) = delete;
    TSpokenBoxText& operator=(const TSpokenBoxText&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE) {
            const auto box = reinterpret_cast<HWND>(wParam);
            if (auto* self = static_cast<TSpokenBoxText*>(::GetPropW(::GetWindow(box, GW_OWNER), kSpokenTextProperty)))
                self->Annotate(box);
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void Annotate(HWND box)
    {
        const HWND text = ::GetDlgItem(box, kMessageBoxTextId);
        if (annotated_ || !text)
            return;
        if (SUCCEEDED(annotations_->SetHwndPropStr(text, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                   kAccessibleNameProperty, spoken_.c_str())))
            annotated_ = text;
    }

    HWND owner_;
    IAccPropServices* annotations_;
    std::wstring spoken_;
    HHOOK hook_ = nullptr;
    HWND annotated_ = nullptr;
};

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
    // The window the boxes speak for: the one that was active, or else the first one disabled.
    HWND Front() const
    {
        if (std::find(windows_.begin(), windows_.end(), active_) != windows_.end())
            return active_;
        return windows_.empty() ? nullptr : windows_.front();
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

// MessageBoxW centres a box on the screen, not on its owner (the application window at 0,0): on
// a second screen the box could open out of sight while the form is disabled. A CBT hook moves
// the box, as it is first activated and before it shows, onto the middle of the form, within
// the work area of the form's screen. The hook finds this object through a property of the
// box's owner, and unhooks itself once it has placed the box.
class TBoxCentring {
public:
    TBoxCentring(HWND owner, HWND form) : owner_(owner), form_(form)
    {
        if (!form_ || !::SetPropW(owner_, kProperty, this))
            return;
        hook_ = ::SetWindowsHookExW(WH_CBT, &Activating, nullptr, ::GetCurrentThreadId());
    }
    ~TBoxCentring()
    {
        Unhook();
        ::RemovePropW(owner_, kProperty);
    }
    TBoxCentring(const TBoxCentring&) = delete;
    TBoxCentring& operator=(const TBoxCentring&) = delete;

private:
    static constexpr const wchar_t* kProperty = L"MT307c.BoxCentring";

    static LRESULT CALLBACK Activating(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_ACTIVATE) {
            const HWND window = reinterpret_cast<HWND>(wParam);
            const HWND owner = ::GetWindow(window, GW_OWNER);
            if (auto* self = owner ? static_cast<TBoxCentring*>(::GetPropW(owner, kProperty)) : nullptr) {
                self->Centre(window);
                self->Unhook();
            }
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    void Centre(HWND box) const
    {
        RECT boxRect{};
        RECT formRect{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!::GetWindowRect(box, &boxRect) || !::GetWindowRect(form_, &formRect) ||
            !::GetMonitorInfoW(::MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        const int width = boxRect.right - boxRect.left;
        const int height = boxRect.bottom - boxRect.top;
        const RECT& work = monitor.rcWork;
        const TLayoutCorner corner =
            CornerOnScreen({(formRect.left + formRect.right - width) / 2, (formRect.top + formRect.bottom - height) / 2},
                           width, height, {work.left, work.top, work.right - work.left, work.bottom - work.top});
        ::SetWindowPos(box, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Unhook()
    {
        if (hook_)
            ::UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
    }

    HWND owner_;
    HWND form_;
    HHOOK hook_ = nullptr;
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
        const TBoxCentring centring(applicationWindow_, disabled.Front());
        std::optional<TSpokenBoxText> spoken;
        if (!box->hint.empty())
            spoken.emplace(applicationWindow_, annotations_, Widen(SpokenSentence(box->message)) + L"\n\n" + Widen(box->hint));
        ::MessageBoxW(applicationWindow_, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    }
}
