// The event thread on POSIX: it polls the port's descriptor and an eventfd that
// stops it.

#include "serial/TComThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "serial/posix/SystemFailure.h"
#include "serial/posix/UniqueFd.h"
#include "serial/posix/ComWatchedDevice.h"

struct TComThread::TStopSignal {
    TUniqueFd fd{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

namespace {

void WatchDevice(const TComHandOff& handOff, int fd, int stopSignal)
{
    for (;;) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {stopSignal, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[1].revents != 0)
            return;
        // A device that is unplugged, or whose other end hung up, stays "readable" forever:
        // report it once, so that the port lets go of it, and watch no more.
        if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            handOff.HandOver(evHangUp);
            return;
        }
        if ((watched[0].revents & POLLIN) != 0 && !handOff.HandOver(evRxChar))
            return;
    }
}

}  // namespace

TComThread::TComThread(const TComWatchedDevice& device, TComPort& port, TComSyncTarget* target)
    : handOff_(port, target), stopSignal_(std::make_unique<TStopSignal>())
{
    if (!stopSignal_->fd)
        RaiseSystemFailure(CE_OpenFailed);
    try {
        // The thread ends before this object does: Stop joins it.
        thread_ = std::thread([&handOff = handOff_, fd = device.fd, stopSignal = stopSignal_->fd.Get()] {
            WatchDevice(handOff, fd, stopSignal);
            handOff.ThreadEnded();
        });
    } catch (const std::system_error& error) {
        RaiseSystemFailure(CE_OpenFailed, error.code().value());
    }
}

TComThread::~TComThread()
{
    Stop();
}

void TComThread::SignalStop() noexcept
{
    const std::uint64_t one = 1;
    while (::write(stopSignal_->fd.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// A poll is ended by the stop signal alone; nothing is ever left to a driver.
bool TComThread::LeftAWaitToTheDriver() const
{
    return false;
}
