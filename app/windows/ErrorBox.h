#pragma once

#include <windows.h>

#include <exception>
#include <string>

// The message as the error box shows it: a full stop is appended when the last character's code
// is greater than that of "." (U+002E); a text ending in ".", "!", ")" or a blank, and an empty
// text, are shown unchanged. "Port Not Open" becomes "Port Not Open.".
std::wstring WithFullStop(const std::wstring& message);

// Shows each failure that escaped an event handler in a message box owned by the application's
// window: the message (full-stop rule), the title read back from that window, the stop
// icon and one OK button. The tool's other windows take no input while it is up; their
// messages, the port's hand-offs among them, are still served by the box's own loop. Returns
// when the user has dismissed it, with the window that was active before active again.
class TErrorBox {
public:
    explicit TErrorBox(HWND applicationWindow) : applicationWindow_(applicationWindow) {}

    void Show(const std::exception& failure) const;  // the message is UTF-8
    void Show(const std::wstring& message) const;

private:
    HWND applicationWindow_;
};
