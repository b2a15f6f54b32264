#pragma once

#include <QString>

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
class TErrorDisplay {
public:
    explicit TErrorDisplay(QString applicationTitle);

    // The failure's message, and under it, for a port failure, what the technician can do about
    // it (a second, smaller paragraph; never part of the message itself).
    void Show(const std::exception& failure) const;
    void Show(const std::string& message, const std::string& hint = {}) const;  // UTF-8

    const QString& Title() const { return title_; }

private:
    QString title_;
};
