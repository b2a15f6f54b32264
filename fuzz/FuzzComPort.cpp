// The port object of the fuzz build, linked in place of serial/TComPort.cpp: the same rules
// for names, speeds and a closed port, over a TFuzzLine instead of a device. Set the line as
// the port's sync target before the first call. Connected() is not meaningful here (no device
// is ever held); the line knows whether the port is open.

#include <cerrno>
#include <cstdlib>

#include "fuzz/FuzzLine.h"
#include "serial/ExclusiveDevice.h"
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

// No device and no platform state are ever held here; the deleters only complete the type.
struct TComPort::TPlatform {};

void TComPort::TDropDevice::operator()(TExclusiveDevice* device) const noexcept
{
    delete device;
}

void TComPort::TDropPlatform::operator()(TPlatform* platform) const noexcept
{
    delete platform;
}

TComPort::TComPort() = default;

// The line belongs to the harness and may be gone already; a closing purge has nothing to check.
TComPort::~TComPort() = default;

void TComPort::SetPort(const std::string& port)
{
    if (port == port_)
        return;
    port_ = port;
    if (LineOf(syncTarget_).IsOpen()) {
        Close();
        Open();
    }
}

void TComPort::SetBaudRate(TBaudRate rate)
{
    if (rate == baudRate_)
        return;
    if (rate < brCustom || rate >= kBaudRateCount)
        throw EComPort(CE_SetStateFailed, EINVAL);
    baudRate_ = rate;
    if (TFuzzLine& line = LineOf(syncTarget_); line.IsOpen())
        line.SetSpeed(rate);
}

void TComPort::Open()
{
    if (TFuzzLine& line = LineOf(syncTarget_); !line.IsOpen())
        line.Open(baudRate_);
}

void TComPort::Close()
{
    if (TFuzzLine& line = LineOf(syncTarget_); line.IsOpen())
        line.Close();
}

int TComPort::Write(const void* buffer, int count)
{
    // A closed port raises "Port Not Open"; the line records that too.
    LineOf(syncTarget_).Write(buffer, count);
    return count > 0 ? count : 0;
}

int TComPort::Read(void* buffer, int count)
{
    return LineOf(syncTarget_).Read(buffer, count);
}

void TComPort::HandleEvents(TComEvents events)
{
    TFuzzLine& line = LineOf(syncTarget_);
    if (!line.IsOpen())
        return;
    if ((events & evHangUp) != 0)
        line.LoseDevice();  // let go of it, as after a transfer that found it gone
    else if ((events & evRxChar) != 0)
        line.DiscardInput();
}

// The fuzzed line is always watched: the harness decides when the idle drain runs, so there is
// never stale input for an operation to throw away first.
void TComPort::DiscardStaleInput()
{
}

bool TComPort::EventThreadRunning() const
{
    return false;
}
