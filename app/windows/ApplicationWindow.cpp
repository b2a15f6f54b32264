#include "app/windows/ApplicationWindow.h"

#include <stdexcept>

namespace {

constexpr const wchar_t* kClassName = L"TApplication";
constexpr UINT kPassActivationOn = WM_APP;

}  // namespace

TApplicationWindow::TApplicationWindow(const std::wstring& title)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;  // replaced once the window's object is known
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
    ::RegisterClassExW(&windowClass);
    // A popup of no size, so that nothing of it reaches the screen even while it is shown.
    handle_ = ::CreateWindowExW(0, kClassName, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!handle_)
        throw std::runtime_error("cannot create the application window");
    ::SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

TApplicationWindow::~TApplicationWindow()
{
    ::DestroyWindow(handle_);
}

void TApplicationWindow::ShowTaskBarEntry() const
{
    ::ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

std::wstring WindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

LRESULT CALLBACK TApplicationWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TApplicationWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT TApplicationWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // A click on the task-bar entry activates this window, which has nothing to type into;
        // left to itself it would keep the keyboard focus away from the form. The activation is
        // passed on once the system has finished giving it here: within it, the system would
        // take it back.
        if (LOWORD(wParam) != WA_INACTIVE)
            ::PostMessageW(handle_, kPassActivationOn, 0, 0);
        break;
    case kPassActivationOn:
        PassActivationOn();
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

namespace {

struct TInputWindowSearch {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK FindInputWindow(HWND window, LPARAM search)
{
    auto& s = *reinterpret_cast<TInputWindowSearch*>(search);
    if (::GetWindow(window, GW_OWNER) == s.owner && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// While this window is the active one, the owned window that takes input (the main window, or
// the error box while the main window is disabled under it) takes the activation, and with it
// its own focus. The system's last active popup is no help here: it is this window by now.
void TApplicationWindow::PassActivationOn() const
{
    if (::GetActiveWindow() != handle_)
        return;
    TInputWindowSearch search{handle_};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindInputWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found)
        ::SetActiveWindow(search.found);
}
