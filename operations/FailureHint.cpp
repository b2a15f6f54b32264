#include "operations/FailureHint.h"

std::string FailureHint(const EComPort& failure)
{
    // The port has already found the device gone (it asked the device, or the code says so on
    // a transfer): drivers report an unplug with many different codes.
    if (failure.DeviceGone())
        return kDeviceGoneHint;
    const TSystemCodeMeaning meaning = SystemCodeMeaning(failure);
    if (meaning == TSystemCodeMeaning::DeviceGone) {
        // Only a transfer tells that the device went away; a code of that meaning elsewhere
        // (a speed change during Open) says nothing certain.
        const bool transfer = failure.ErrorNumber() == CE_WriteFailed || failure.ErrorNumber() == CE_ReadFailed;
        return transfer ? kDeviceGoneHint : std::string();
    }
    if (meaning == TSystemCodeMeaning::NotAnswering)
        return kDeviceGoneHint;
    return MeaningHint(meaning, failure);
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
