#pragma once

#include <windows.h>

#include <oleacc.h>

#include <exception>
#include <string>

#include "app/ErrorBoxQueue.h"
#include "ui/windows/LiveRegion.h"

// Shows each failure that escaped an event handler in a message box owned by the application's
// window: the message (with WithFullStop's full stop), the title read back from that window, the
// stop icon and one OK button; under the message of a port failure, after a blank line, what the
// technician can do about it. The box opens in the middle of the window that was active (the
// form), within the work area of that window's screen. The tool's other windows take no input while it is up; their
// messages, the port's hand-offs among them, are still served by the box's own loop. Returns
// when the user has dismissed it, with the window that was active before active again.
//
// One box at a time, and none that repeats a box up, waiting or just dismissed, by
// TErrorBoxQueue's rules.
//
// A screen reader reads the box's text as its message and hint in a row: where there is a hint,
// the text's accessible name is annotated with the message ending a sentence (SpokenSentence)
// while the box is up, so that the hint is heard as a sentence of its own; the text on the
// screen is unchanged. `annotations` is the annotation service to use (nullptr: the system's).
class TErrorBox {
public:
    explicit TErrorBox(HWND applicationWindow, IAccPropServices* annotations = nullptr)
        : applicationWindow_(applicationWindow),
          annotations_(annotations ? annotations : systemAnnotations_.Get())
    {
    }
    TErrorBox(const TErrorBox&) = delete;
    TErrorBox& operator=(const TErrorBox&) = delete;

    void Show(const std::exception& failure);  // the message is UTF-8
    void Show(const std::string& message, const std::string& hint = {});  // UTF-8

private:
    void ShowQueuedBoxes();

    HWND applicationWindow_;
    TAccessibilityServices systemAnnotations_;
    IAccPropServices* annotations_;
    TErrorBoxQueue boxes_;
};
