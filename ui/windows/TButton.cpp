/*
 * Wraps a native push button: Create makes the child window and keeps its handle, and the parent
 * passes click notifications to HandleCommand, which runs OnClick.
 */
#include "ui/windows/TButton.h"

void TButton::Create(HWND parent, int id, const std::wstring& caption, const RECT& bounds,
                     HFONT font)
{
    id_ = id;
    // For a child window the menu argument carries the control id, which WM_COMMAND later reports.
    handle_ = ::CreateWindowExW(0, L"BUTTON", caption.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, bounds.left,
                                bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                                parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

bool TButton::Enabled() const
{
    return ::IsWindowEnabled(handle_) != FALSE;
}

void TButton::SetEnabled(bool enabled)
{
    if (enabled != Enabled())
        ::EnableWindow(handle_, enabled ? TRUE : FALSE);
}

void TButton::HandleCommand(WORD notification)
{
    // Calling an empty std::function would throw, so an unset OnClick is skipped.
    if (notification == BN_CLICKED && OnClick)
        OnClick();
}
