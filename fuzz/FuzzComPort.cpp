// The fuzz build's platform, linked in place of serial/posix/ComPortPlatform.cpp and
// serial/posix/TComThread.cpp: the port's own rules (serial/TComPort.cpp), the event thread's
// shared part and what POSIX codes mean (serial/posix/SystemCodeMeaning.cpp) run as they are,
// over a TFuzzLine instead of a device. Set the line as the port's sync target before the
// first Open.
//
// The event thread here watches without a thread: a real one per Open (and its stop signal)
// cost a clone, two stacks' mappings and a sanitizer thread record per input, which made the
// target slow and its memory grow with every run. Nothing is ever handed over: the harness calls
// the idle drain and the hang-up report itself, as the window's thread would serve them.

#include <cstdlib>
#include <memory>

#include "fuzz/FuzzLine.h"
#include "serial/ComPortPlatform.h"
#include "serial/EComPort.h"
#include "serial/TComPort.h"
#include "serial/TComThread.h"

namespace {

TFuzzLine& LineOf(TComSyncTarget* target)
{
    auto* line = dynamic_cast<TFuzzLine*>(target);
    if (line == nullptr)
        std::abort();  // a harness that forgot to give the port its line
    return *line;
}

}  // namespace

// What the event thread watches: nothing, so that the port stays watched while open.
struct TComWatchedDevice {};

struct TComThread::TStopSignal {};

TComThread::TComThread(const TComWatchedDevice&, TComPort& port, TComSyncTarget* target) : handOff_(port, target) {}

TComThread::~TComThread()
{
    Stop();
}

void TComThread::SignalStop() noexcept {}

bool TComThread::LeftAWaitToTheDriver() const
{
    return false;
}

struct TComPortPlatform::TDevice {
    explicit TDevice(TFuzzLine& owner) : line(owner) {}
    ~TDevice() { line.LoseDevice(); }
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    TFuzzLine& line;
    bool lineSet = false;  // the first line setting is the line's Open itself
};

struct TComPortPlatform::TState {};

TComPortPlatform::TComPortPlatform(TComPort& port) : port_(port) {}

TComPortPlatform::~TComPortPlatform() = default;

void TComPortPlatform::OpenDevice()
{
    auto device = std::make_unique<TDevice>(LineOf(port_.syncTarget_));
    device->line.Open(port_.BaudRate());
    device_ = std::move(device);
}

void TComPortPlatform::PrepareDevice() {}

void TComPortPlatform::SetLine(std::uint32_t)
{
    if (!device_->lineSet) {
        device_->lineSet = true;
        return;
    }
    device_->line.SetSpeed(port_.BaudRate());
}

void TComPortPlatform::SetDeviceTimeouts() {}

std::unique_ptr<TComThread> TComPortPlatform::StartEventThread()
{
    return std::make_unique<TComThread>(TComWatchedDevice{}, port_, port_.syncTarget_);
}

void TComPortPlatform::ReadModemLines()
{
    device_->line.ReadModemStatus();
}

void TComPortPlatform::PurgeDevice()
{
    device_->line.Close();
}

void TComPortPlatform::DropUnsentOutput() noexcept {}

void TComPortPlatform::CloseDevice() noexcept
{
    device_.reset();
}

int TComPortPlatform::Send(const void* buffer, int count)
{
    device_->line.Write(buffer, count);
    return count > 0 ? count : 0;
}

int TComPortPlatform::Receive(void* buffer, int count)
{
    return device_->line.Read(buffer, count);
}

int TComPortPlatform::InputQueueLength()
{
    return device_->line.Waiting();
}

void TComPortPlatform::QueryLineStatus()
{
    InputQueueLength();
}
