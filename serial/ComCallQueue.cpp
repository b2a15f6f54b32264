#include "serial/ComCallQueue.h"

#include <utility>

void TComCallQueue::Push(std::function<void()> call)
{
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

std::function<void()> TComCallQueue::TakeNext()
{
    const std::lock_guard lock(mutex_);
    if (calls_.empty())
        return {};
    std::function<void()> call = std::move(calls_.front());
    calls_.pop_front();
    return call;
}

std::size_t TComCallQueue::Size() const
{
    const std::lock_guard lock(mutex_);
    return calls_.size();
}
