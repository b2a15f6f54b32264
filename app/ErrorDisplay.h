#pragma once

#include <QString>

#include <exception>
#include <string>

#include "app/ErrorBoxQueue.h"

// Shows each failure that escaped an event handler in an application-modal box: the message
// (with WithFullStop's full stop, plain text), the application title, the critical icon and one
// OK button. The tool's windows take no input while it is up; queued calls (the serial port's
// hand-offs) are still served by the box's own loop. Returns when the user has dismissed it, with
// the window that was active before the box active again.
//
// One box at a time, and none that repeats a box up, waiting or just dismissed, by
// TErrorBoxQueue's rules.
class TErrorDisplay {
public:
    explicit TErrorDisplay(QString applicationTitle);
    TErrorDisplay(const TErrorDisplay&) = delete;
    TErrorDisplay& operator=(const TErrorDisplay&) = delete;

    // The failure's message, and under it, for a port failure, what the technician can do about
    // it (a second, smaller paragraph; never part of the message itself).
    void Show(const std::exception& failure);
    void Show(const std::string& message, const std::string& hint = {});  // UTF-8

    const QString& Title() const { return title_; }

private:
    void ShowQueuedBoxes();
    void ShowBox(const TErrorBoxText& box) const;

    QString title_;
    TErrorBoxQueue boxes_;
};
