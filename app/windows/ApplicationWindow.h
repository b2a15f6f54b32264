#pragma once

#include <windows.h>

#include <string>

// The application's own top-level window, of no size: it carries the application title as its text
// (the error box reads it back from there) and the icon, and owns the main window and the error
// boxes. Destroyed with this object.
class TApplicationWindow {
public:
    explicit TApplicationWindow(const std::wstring& title);
    ~TApplicationWindow();
    TApplicationWindow(const TApplicationWindow&) = delete;
    TApplicationWindow& operator=(const TApplicationWindow&) = delete;

    HWND Handle() const { return handle_; }
    // Shows the task-bar entry (title and icon) without anything on the screen: the window has
    // no size. Done with the main window's showing.
    void ShowTaskBarEntry() const;
    std::wstring Title() const;

private:
    HWND handle_ = nullptr;
};
