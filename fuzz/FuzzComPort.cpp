// The device calls of the fuzz build's port object, linked in place of serial/posix/TComPort.cpp:
// the port's own rules (serial/TComPort.cpp) run as they are, over a TFuzzLine instead of a
// device. Set the line as the port's sync target before the first Open.

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "fuzz/FuzzLine.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "serial/TComThread.h"
#include "serial/posix/UniqueFd.h"
#include "serial/posix/ComWatchedDevice.h"

namespace {

TFuzzLine& LineOf(TComSyncTarget* target)
{
    auto* line = dynamic_cast<TFuzzLine*>(target);
    if (line == nullptr)
        std::abort();  // a harness that forgot to give the port its line
    return *line;
}

}  // namespace

struct TComPort::TDevice {
    explicit TDevice(TFuzzLine& owner) : line(owner) {}
    ~TDevice() { line.LoseDevice(); }
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    TFuzzLine& line;
    // What the event thread watches: never readable, so that the port stays watched and its
    // idle drain is the harness's to call, while nothing is ever posted.
    TUniqueFd quiet{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    bool lineSet = false;  // the first line setting is the line's Open itself
};

struct TComPort::TPlatform {};

void TComPort::TDropDevice::operator()(TDevice* device) const noexcept
{
    delete device;
}

void TComPort::TDropPlatform::operator()(TPlatform* platform) const noexcept
{
    delete platform;
}

TComPort::TComPort() = default;

bool TComPort::IdleLossRaises()
{
    return true;
}

int TComPort::InvalidArgumentCode()
{
    return EINVAL;
}

bool TComPort::DeviceIsGone(const EComPort& failure)
{
    const int code = failure.SystemCode();
    return code == EIO || code == ENXIO || code == ENODEV;
}

TComPort::TDevicePointer TComPort::OpenDevice()
{
    TDevicePointer device(new TDevice(LineOf(syncTarget_)));
    device->line.Open(baudRate_);
    return device;
}

void TComPort::PrepareDevice(TDevice&) {}

void TComPort::SetLine(TDevice& device, std::uint32_t)
{
    if (!device.lineSet) {
        device.lineSet = true;
        return;
    }
    device.line.SetSpeed(baudRate_);
}

void TComPort::SetDeviceTimeouts(TDevice&) {}

std::unique_ptr<TComThread> TComPort::StartWatching(TDevice& device)
{
    if (!device.quiet)
        std::abort();
    return std::make_unique<TComThread>(TComWatchedDevice{device.quiet.Get()}, *this, syncTarget_);
}

void TComPort::ReadModemStatus()
{
    device_->line.ReadModemStatus();
}

void TComPort::PurgeDevice()
{
    device_->line.Close();
}

void TComPort::DropUnsentOutput() noexcept {}

int TComPort::SendToDevice(const void* buffer, int count)
{
    device_->line.Write(buffer, count);
    return count > 0 ? count : 0;
}

int TComPort::ReceiveFromDevice(void* buffer, int count)
{
    return device_->line.Read(buffer, count);
}

int TComPort::BytesWaiting()
{
    return device_->line.Waiting();
}
