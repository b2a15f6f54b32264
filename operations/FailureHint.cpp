#include "operations/FailureHint.h"

std::string FailureHint(const EComPort& failure)
{
    // The port has already found the device gone (it asked the device, or the code says so on
    // a transfer): drivers report an unplug with many different codes.
    if (failure.DeviceGone())
        return kDeviceGoneHint;
    return PlatformHint(failure);
}

std::string WithFullStop(const std::string& message)
{
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return message;
    return message + '.';
}
