#pragma once

#include <windows.h>

#include <functional>
#include <string>

// A push button, never a default button: it fires on a click, on the space bar, and on Enter
// with no Shift, Ctrl or Alt held while it has the focus (the window's key handling routes
// Enter here; the dialog manager would otherwise turn it into IDOK).
class TButton {
public:
    TButton() = default;
    TButton(const TButton&) = delete;
    TButton& operator=(const TButton&) = delete;

    void Create(HWND parent, int id, const std::wstring& caption, const RECT& bounds, HFONT font);
    HWND Handle() const { return handle_; }
    int Id() const { return id_; }

    bool Enabled() const;
    void SetEnabled(bool enabled);  // the same value does nothing

    // From the parent's WM_COMMAND with this control's id.
    void HandleCommand(WORD notification);

    std::function<void()> OnClick;

private:
    HWND handle_ = nullptr;
    int id_ = 0;
};
