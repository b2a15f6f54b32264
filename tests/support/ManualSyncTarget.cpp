#include "tests/support/ManualSyncTarget.h"

#include <utility>

void TManualSyncTarget::Post(std::function<void()> call)
{
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    posted_.notify_all();
}

std::size_t TManualSyncTarget::ProcessPending()
{
    std::size_t ran = 0;
    for (std::size_t queued = PendingCount(); queued > 0; --queued) {
        std::function<void()> call;
        {
            const std::lock_guard lock(mutex_);
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        ++ran;
        call();
    }
    return ran;
}

std::size_t TManualSyncTarget::IdleFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    std::size_t ran = 0;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        {
            std::unique_lock lock(mutex_);
            posted_.wait_until(lock, end, [this] { return !calls_.empty(); });
        }
        ran += ProcessPending();
    }
    return ran;
}

std::size_t TManualSyncTarget::PendingCount() const
{
    const std::lock_guard lock(mutex_);
    return calls_.size();
}

bool TManualSyncTarget::WaitForPost(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !calls_.empty(); });
}
