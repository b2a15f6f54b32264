#pragma once

#include <windows.h>

#include <deque>
#include <exception>
#include <string>

// The message as the error box shows it: a full stop is appended when the last character's code
// is greater than that of "." (U+002E); a text ending in ".", "!", ")" or a blank, and an empty
// text, are shown unchanged. "Port Not Open" becomes "Port Not Open.".
std::wstring WithFullStop(const std::wstring& message);

// Shows each failure that escaped an event handler in a message box owned by the application's
// window: the message (full-stop rule), the title read back from that window, the stop
// icon and one OK button; under the message of a port failure, after a blank line, what the
// technician can do about it. The tool's other windows take no input while it is up; their
// messages, the port's hand-offs among them, are still served by the box's own loop. Returns
// when the user has dismissed it, with the window that was active before active again.
//
// One box at a time: a failure shown while a box is up (a hand-off served by the box's loop
// failed) waits until that box has been dismissed and is then shown in turn, by the call that
// opened the first box; the call that queued it returns at once.
class TErrorBox {
public:
    explicit TErrorBox(HWND applicationWindow) : applicationWindow_(applicationWindow) {}
    TErrorBox(const TErrorBox&) = delete;
    TErrorBox& operator=(const TErrorBox&) = delete;

    void Show(const std::exception& failure);  // the message is UTF-8
    void Show(const std::wstring& message, const std::wstring& hint = {});

private:
    void ShowQueuedBoxes();

    HWND applicationWindow_;
    std::deque<std::wstring> queued_;  // the texts of boxes still to show, the next one first
    bool showing_ = false;
};
