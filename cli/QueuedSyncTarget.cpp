#include "cli/QueuedSyncTarget.h"

#include <utility>

void TQueuedSyncTarget::Post(std::function<void()> call)
{
    calls_.Push(std::move(call));
}

void TQueuedSyncTarget::ServePending()
{
    // Until the queue is empty: nothing else runs on this thread meanwhile.
    while (std::function<void()> call = calls_.TakeNext())
        call();
}
