#pragma once

#include <windows.h>

#include <string>

// A window's text (a top-level window's title), whatever its length.
std::wstring WindowText(HWND window);

// The application's own top-level window, of no size: it carries the application title as its text
// (the error box reads it back from there) and the icon, and owns the main window and the error
// boxes. Its task-bar entry is the program's: the system hides the owned windows with it when it
// is minimised and shows them again on restore; the activation it receives (a click on the
// entry, a restore) is passed on to the owned window that takes input, so that the keyboard works
// there at once with the focus where it was. Destroyed with this object.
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
    std::wstring Title() const { return WindowText(handle_); }

private:
    void PassActivationOn() const;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle_ = nullptr;
};
