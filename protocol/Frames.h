#pragma once

#include <array>
#include <cstdint>

// The tool's one I/O buffer: frames are built at its start and replies received over them.
using TIOBuffer = std::array<std::uint8_t, 16>;
// Where each acknowledgement is read; cleared before every read.
using TAckBuffer = std::array<std::uint8_t, 4>;

inline constexpr std::uint8_t kSync1 = 0xAA;
inline constexpr std::uint8_t kSync2 = 0xFA;

inline constexpr std::uint8_t cmdReadConfig = 0xE1;
inline constexpr std::uint8_t cmdWriteFrequency = 0xD2;
inline constexpr std::uint8_t cmdWritePairedRate = 0xC3;
inline constexpr std::uint8_t cmdWriteSerialRate = 0x1E;

inline constexpr int kReadFrameLength = 3;
inline constexpr int kWriteFrameLength = 7;
inline constexpr int kConfigReplyLength = 16;
inline constexpr int kFrequencyLength = 4;  // the first bytes of the configuration reply
inline constexpr int kAckLength = 4;

inline constexpr TAckBuffer kAcknowledgement = {0x4F, 0x4B, 0x0D, 0x0A};  // "OK\r\n"

// Positions 0-2 become AA FA E1; the rest of the buffer is left as it is.
void BuildReadFrame(TIOBuffer& buffer);
// Positions 0-6 become AA FA, the command and the value most significant byte first.
void BuildWriteFrame(TIOBuffer& buffer, std::uint8_t command, std::uint32_t value);
// Positions 0-3, most significant byte first.
std::uint32_t DecodeFrequency(const TIOBuffer& buffer);
bool IsAcknowledgement(const TAckBuffer& bytes);
