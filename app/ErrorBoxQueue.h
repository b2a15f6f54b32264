#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "operations/FailureHint.h"
#include "serial/EComPort.h"

// What one error box says (UTF-8): the failure's message as it came, and for a port failure what
// the technician can do about it, shown under it (empty for other failures).
struct TErrorBoxText {
    std::string message;
    std::string hint;
};

inline TErrorBoxText ErrorBoxTextOf(const std::exception& failure)
{
    const auto* portFailure = dynamic_cast<const EComPort*>(&failure);
    return {failure.what(), portFailure ? FailureHint(*portFailure) : std::string()};
}

// The error boxes' turns, the same in both editions: one box at a time. A failure shown while a
// box is up (a hand-off served by the box's loop failed) waits until that box has been dismissed
// and is then shown in turn, by the call that opened the first box; the call that queued it
// returns at once.
class TErrorBoxQueue {
public:
    // Queues `box`. With no box up, runs `showAll`, which takes the boxes with TakeNext and shows
    // each until none is left (those queued meanwhile included), and returns once it has.
    void Show(TErrorBoxText box, const std::function<void()>& showAll)
    {
        queued_.push_back(std::move(box));
        if (showing_)
            return;  // the box that is up shows this one once it has been dismissed
        const TShowing showing(showing_);
        showAll();
    }

    // The next box to show, taken off the queue; none when the queue is empty.
    std::optional<TErrorBoxText> TakeNext()
    {
        if (queued_.empty())
            return std::nullopt;
        TErrorBoxText next = std::move(queued_.front());
        queued_.pop_front();
        return next;
    }

private:
    // Boxes are up from the first one's showing until `showAll` returns, or throws.
    struct TShowing {
        bool& flag;
        explicit TShowing(bool& f) : flag(f) { flag = true; }
        ~TShowing() { flag = false; }
        TShowing(const TShowing&) = delete;
        TShowing& operator=(const TShowing&) = delete;
    };

    std::deque<TErrorBoxText> queued_;  // boxes still to show, the next one first
    bool showing_ = false;
};
