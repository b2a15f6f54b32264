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

std::string SpokenSentence(const std::string& message)
{
    std::string spoken = WithFullStop(message);
    const std::size_t last = spoken.find_last_not_of(' ');
    if (last == std::string::npos)
        return spoken;
    spoken.erase(last + 1);
    if (spoken.back() != '.' && spoken.back() != '!')
        spoken += '.';
    return spoken;
}
