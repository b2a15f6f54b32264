#pragma once

#include <windows.h>

#include <string>

// The application's own hidden top-level window: it carries the application title as its text
// (the error box reads it back from there) and the icon, and owns the main window and the error
// boxes. Destroyed with this object.
class TApplicationWindow {
public:
    explicit TApplicationWindow(const std::wstring& title);
    ~TApplicationWindow();
    TApplicationWindow(const TApplicationWindow&) = delete;
    TApplicationWindow& operator=(const TApplicationWindow&) = delete;

    HWND Handle() const { return handle_; }
    std::wstring Title() const;

private:
    HWND handle_ = nullptr;
};
