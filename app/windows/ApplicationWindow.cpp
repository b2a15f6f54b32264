#include "app/windows/ApplicationWindow.h"

#include <stdexcept>

namespace {

constexpr const wchar_t* kClassName = L"TApplication";

}  // namespace

TApplicationWindow::TApplicationWindow(const std::wstring& title)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    windowClass.hIcon = ::LoadIconW(instance, L"MAINICON");
    ::RegisterClassExW(&windowClass);
    // A popup of no size, so that nothing of it reaches the screen even while it is shown.
    handle_ = ::CreateWindowExW(0, kClassName, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                                0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!handle_)
        throw std::runtime_error("cannot create the application window");
}

TApplicationWindow::~TApplicationWindow()
{
    ::DestroyWindow(handle_);
}

void TApplicationWindow::ShowTaskBarEntry() const
{
    ::ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

std::wstring TApplicationWindow::Title() const
{
    const int length = ::GetWindowTextLengthW(handle_);
    std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(handle_, title.data(), length + 1);
    title.resize(static_cast<std::size_t>(copied));
    return title;
}
