#include "protocol/Frames.h"

void BuildReadFrame(TIOBuffer& buffer)
{
    buffer[0] = kSync1;
    buffer[1] = kSync2;
    buffer[2] = cmdReadConfig;
}

void BuildWriteFrame(TIOBuffer& buffer, std::uint8_t command, std::uint32_t value)
{
    buffer[0] = kSync1;
    buffer[1] = kSync2;
    buffer[2] = command;
    buffer[3] = static_cast<std::uint8_t>(value >> 24);
    buffer[4] = static_cast<std::uint8_t>(value >> 16);
    buffer[5] = static_cast<std::uint8_t>(value >> 8);
    buffer[6] = static_cast<std::uint8_t>(value);
}

std::uint32_t DecodeFrequency(const TIOBuffer& buffer)
{
    return (std::uint32_t{buffer[0]} << 24) | (std::uint32_t{buffer[1]} << 16) | (std::uint32_t{buffer[2]} << 8)
        | std::uint32_t{buffer[3]};
}

bool IsAcknowledgement(const TAckBuffer& bytes)
{
    return bytes == kAcknowledgement;
}
