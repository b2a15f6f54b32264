#pragma once

#include "serial/EComPort.h"

// What a system code says about the port, decided once per platform
// (serial/posix/SystemCodeMeaning.cpp for errno, serial/windows/SystemCodeMeaning.cpp for
// GetLastError()) and used alike by the port object, its event thread, the fuzz build's port
// and the hints under a failure's message.
enum class TSystemCodeMeaning {
    Other,          // nothing certain
    DeviceGone,     // the device went away under the open port (POSIX only: Windows asks the device)
    PortBusy,       // another program holds the port
    NoSuchPort,     // no device under the port's name
    NotAnswering,   // the device is there but fails the open (POSIX: EIO)
    NoPermission,   // this user may not open the device (POSIX)
    NoSuchRequest,  // the driver lacks the request: a pseudo-terminal has no modem lines, no serial info
    Pending,        // Windows: the transfer or wait goes on and completes later
    TimedOut,       // Windows: how Wine ends a read at its time-out (Windows: with success)
};

// Where the code came from: the same code can mean "no such port" from an open and "gone" from
// the open port.
enum class TSystemCodeOrigin {
    Opening,   // the steps that raise error 1, before the device is the port's
    OpenPort,  // a call on the device once opened
};

TSystemCodeMeaning SystemCodeMeaning(int systemCode, TSystemCodeOrigin origin);

// The meaning of a failure's code; error 1 is the opening's.
inline TSystemCodeMeaning SystemCodeMeaning(const EComPort& failure)
{
    const TSystemCodeOrigin origin =
        failure.ErrorNumber() == CE_OpenFailed ? TSystemCodeOrigin::Opening : TSystemCodeOrigin::OpenPort;
    return SystemCodeMeaning(failure.SystemCode(), origin);
}
