#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "serial/TComSyncTarget.h"

// A user-interface side for tests: posted calls wait in a queue until the test runs them on
// its own thread, the way a window would when it next goes idle.
class TManualSyncTarget : public TComSyncTarget {
public:
    void Post(std::function<void()> call) override;  // from any thread

    // Runs the calls queued so far, in order, on the calling thread; returns how many ran.
    // A call that throws ends the run there and its exception propagates; later calls stay.
    std::size_t ProcessPending();
    std::size_t PendingCount() const;
    // Runs calls as they are posted for `duration`, as a window idle in its event loop would;
    // returns how many ran.
    std::size_t IdleFor(std::chrono::milliseconds duration);
    // Waits until at least one call is queued; false after `timeout`.
    bool WaitForPost(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};
