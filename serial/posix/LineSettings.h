#pragma once

#include <cstdint>

// Hands the complete line to the tty at once (TCSANOW, nothing purged): raw 8N1, receiver on,
// modem control ignored, no hardware or XON/XOFF flow control, no hang-up on close, the given
// speed, and DTR and RTS off. Raises EComPort error 7 when the tty refuses any of it or the
// speed read back is not the one asked for: exactly that speed for one with a B constant (every
// rate of the module), within SpeedMatches for any other (SetArbitrarySpeed).
void ApplyLineSettings(int fd, std::uint32_t bitsPerSecond);

// Speeds for which termios has no B constant go through the kernel's arbitrary-rate interface
// (TCSETS2 with BOTHER), in ArbitrarySpeed.cpp: <asm/termbits.h> cannot share a file with
// <termios.h>. Sets both directions to `bitsPerSecond` and reads the speed back; raises EComPort
// error 7 when refused or when a direction reads back farther off than SpeedMatches allows.
void SetArbitrarySpeed(int fd, std::uint32_t bitsPerSecond);

// Whether a speed the driver reports back is close enough to the one asked for to carry
// asynchronous frames (drivers of USB adapters round to what their clock divides to).
bool SpeedMatches(std::uint32_t asked, std::uint32_t reported);

// The modem control lines. A device without them (a pseudo-terminal, some USB gadgets)
// answers that it has no such request (serial/SystemCodeMeaning.h); that is not a failure: its
// lines read as off.

// Lowers DTR and RTS; raises EComPort error 7.
void ClearDtrAndRts(int fd);

// The TIOCM_* bits of the lines; raises EComPort error 11.
int ReadModemStatus(int fd);
