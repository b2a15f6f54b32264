// What TComPort does the same way on every platform.

#include "serial/TComPort.h"

#include "serial/EComPort.h"
#include "serial/TComPortTransfer.h"
#include "serial/TComThread.h"

TComPort::~TComPort()
{
    try {
        Close();
    } catch (...) {
        // A purge the device refused; it is released below all the same.
    }
    ReleaseDevice();
}

void TComPort::SetPort(const std::string& port)
{
    if (port == port_)
        return;
    port_ = port;
    if (Connected()) {
        Close();
        Open();
    }
}

void TComPort::SetBaudRate(TBaudRate rate)
{
    if (rate == baudRate_)
        return;
    if (rate < brCustom || rate >= kBaudRateCount)
        throw EComPort(CE_SetStateFailed, InvalidArgumentCode());
    baudRate_ = rate;
    if (Connected())
        RunTransfer([this] { ApplyBaudRate(); });
}

void TComPort::SetTimeouts(const TComTimeouts& timeouts)
{
    settings_.Timeouts = timeouts;
    if (Connected())
        RunTransfer([this] { ApplyTimeouts(); });
}

void TComPort::ReleaseDevice() noexcept
{
    // Stopping the thread may serve a last hand-off whose drain finds the device gone and
    // asks for the release again: that request is this one, already under way.
    if (releasing_)
        return;
    releasing_ = true;
    if (thread_) {
        thread_->Stop();  // may run one last drain, which still needs the device
        thread_.reset();
    }
    device_.reset();
    releasing_ = false;
}

int TComPort::Write(const void* buffer, int count)
{
    if (!Connected())
        throw EComPort(CE_PortNotOpen, -1);
    return RunTransfer([&] { return WriteToDevice(buffer, count); });
}

int TComPort::Read(void* buffer, int count)
{
    if (!Connected())
        throw EComPort(CE_PortNotOpen, -1);
    return RunTransfer([&] { return ReadFromDevice(buffer, count); });
}

bool TComPort::EventThreadRunning() const
{
    return thread_ && thread_->Running();
}

void TComPort::DiscardStaleInput()
{
    if (!Connected() || EventThreadRunning())
        return;
    RunTransfer([this] { DrainInput(); });
}
