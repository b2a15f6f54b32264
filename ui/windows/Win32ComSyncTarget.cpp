#include "ui/windows/Win32ComSyncTarget.h"

#include <stdexcept>
#include <utility>

namespace {

constexpr UINT kRunPending = WM_APP + 1;
constexpr const wchar_t* kClassName = L"MtComSyncTarget";

void RegisterClassOnce()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    // A second registration fails with ERROR_CLASS_ALREADY_EXISTS, which is as good.
    ::RegisterClassExW(&windowClass);
}

}  // namespace

TWin32ComSyncTarget::TWin32ComSyncTarget(TFailureDisplay display) : display_(std::move(display))
{
    RegisterClassOnce();
    window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    if (!window_)
        throw std::runtime_error("cannot create the port's hand-off window");
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
}

TWin32ComSyncTarget::~TWin32ComSyncTarget()
{
    ::DestroyWindow(window_);
}

void TWin32ComSyncTarget::Post(std::function<void()> call)
{
    pending_.Push(std::move(call));
    // A message already waiting serves this call too; a failed post leaves it to the port's
    // Close, which serves its pending hand-off itself.
    ::PostMessageW(window_, kRunPending, 0, 0);
}

LRESULT CALLBACK TWin32ComSyncTarget::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam)
{
    if (message == kRunPending) {
        auto* self = reinterpret_cast<TWin32ComSyncTarget*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self)
            self->RunPending();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void TWin32ComSyncTarget::RunPending()
{
    // One call per message: a call may open a message box, whose loop serves the next message,
    // and a flood of hand-offs then still leaves room for the user's input between them.
    if (const std::function<void()> call = pending_.TakeNext())
        RunGuarded(display_, call);
}
