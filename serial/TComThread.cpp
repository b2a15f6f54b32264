#include "serial/TComThread.h"

// What every platform's event thread does the same way; the rest is in serial/posix/ or serial/windows/.

void TComThread::Stop() noexcept
{
    if (!thread_.joinable())
        return;
    SignalStop();
    handOff_.ServeUntilThreadEnded();
    if (!LeftAWaitToTheDriver())
        thread_.join();
}

bool TComThread::Running() const
{
    return handOff_.ThreadRunning();
}
