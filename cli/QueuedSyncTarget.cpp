#include "cli/QueuedSyncTarget.h"

#include <utility>

void TQueuedSyncTarget::Post(std::function<void()> call)
{
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void TQueuedSyncTarget::ServePending()
{
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard lock(mutex_);
            if (calls_.empty())
                return;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call();
    }
}
