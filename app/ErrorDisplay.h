#pragma once

#include <QString>

#include <deque>
#include <exception>
#include <string>

// The message as the error box shows it: a full stop is appended when the last character's code
// is greater than that of "." (U+002E); a text ending in ".", "!", ")" or a blank, and an empty
// text, are shown unchanged. "Port Not Open" becomes "Port Not Open.".
QString WithFullStop(const QString& message);

// Shows each failure that escaped an event handler in an application-modal box: the message
// (full-stop rule applied, plain text), the application title, the critical icon and one OK
// button. The tool's windows take no input while it is up; queued calls (the serial port's
// hand-offs) are still served by the box's own loop. Returns when the user has dismissed it, with
// the window that was active before the box active again.
//
// One box at a time: a failure shown while a box is up (a hand-off served by the box's loop
// failed) waits until that box has been dismissed and is then shown in turn, by the call that
// opened the first box; the call that queued it returns at once.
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
    struct TBox {
        std::string message;
        std::string hint;
    };
    void ShowQueuedBoxes();
    void ShowBox(const TBox& box) const;

    QString title_;
    std::deque<TBox> queued_;  // boxes still to show, the next one first
    bool showing_ = false;
};
