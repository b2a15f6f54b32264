#pragma once

#include <algorithm>
#include <chrono>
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

    bool operator==(const TErrorBoxText&) const = default;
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
//
// A box that says what one up, one waiting or one dismissed in the last two seconds says is
// dropped: a device that keeps failing the same way would otherwise queue boxes faster than the
// user can dismiss them.
class TErrorBoxQueue {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // How long a dismissed box's text keeps the same text from being shown again.
    static constexpr std::chrono::seconds kRepeatQuiet{2};

    explicit TErrorBoxQueue(TClock clock = &std::chrono::steady_clock::now) : clock_(std::move(clock)) {}

    // Queues `box`, unless it repeats one (see above). With no box up, runs `showAll`, which takes
    // the boxes with TakeNext and shows each until none is left (those queued meanwhile
    // included), and returns once it has.
    void Show(TErrorBoxText box, const std::function<void()>& showAll)
    {
        if (Repeats(box))
            return;
        queued_.push_back(std::move(box));
        if (showing_)
            return;  // the box that is up shows this one once it has been dismissed
        const TShowing showing(*this);
        showAll();
    }

    // The next box to show, taken off the queue; none when the queue is empty. The box taken
    // before, if any, has been dismissed by now.
    std::optional<TErrorBoxText> TakeNext()
    {
        Dismissed();
        if (queued_.empty())
            return std::nullopt;
        up_ = std::move(queued_.front());
        queued_.pop_front();
        return up_;
    }

private:
    struct TDismissed {
        TErrorBoxText box;
        std::chrono::steady_clock::time_point at;
    };

    // Boxes are up from the first one's showing until `showAll` returns, or throws; the last box
    // taken has then been dismissed.
    struct TShowing {
        TErrorBoxQueue& queue;
        explicit TShowing(TErrorBoxQueue& q) : queue(q) { queue.showing_ = true; }
        ~TShowing()
        {
            queue.Dismissed();
            queue.showing_ = false;
        }
        TShowing(const TShowing&) = delete;
        TShowing& operator=(const TShowing&) = delete;
    };

    void Dismissed()
    {
        if (up_) {
            dismissed_.push_back({std::move(*up_), clock_()});
            up_.reset();
        }
    }

    bool Repeats(const TErrorBoxText& box)
    {
        const auto quietSince = clock_() - kRepeatQuiet;
        std::erase_if(dismissed_, [quietSince](const TDismissed& d) { return d.at < quietSince; });
        return (up_ && *up_ == box) || std::find(queued_.begin(), queued_.end(), box) != queued_.end() ||
               std::any_of(dismissed_.begin(), dismissed_.end(), [&box](const TDismissed& d) { return d.box == box; });
    }

    TClock clock_;
    std::deque<TErrorBoxText> queued_;  // boxes still to show, the next one first
    std::optional<TErrorBoxText> up_;   // the box on the screen
    std::deque<TDismissed> dismissed_;  // the boxes dismissed in the last kRepeatQuiet, oldest first
    bool showing_ = false;
};
