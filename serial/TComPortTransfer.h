#pragma once

// For the port object's own implementation files only: the rule every transfer follows.

#include "serial/EComPort.h"
#include "serial/TComPort.h"

template <typename Transfer>
auto TComPort::RunTransfer(Transfer&& transfer) -> decltype(transfer())
{
    try {
        return transfer();
    } catch (const EComPort& failure) {
        if (Connected() && DeviceIsGone(failure)) {
            LetGoOfLostDevice();
            throw failure.AsDeviceGone();
        }
        throw;
    }
}
