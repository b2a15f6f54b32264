#pragma once

#include <cstdint>
#include <string>

#include "sim/FileDescriptor.h"

// The master side of a fresh pseudo-terminal, non-blocking, with the slave already in raw
// mode at the given speed so that a tool that opens it finds a sane line. Throws
// std::system_error when the system has no pseudo-terminal to give.
class TPseudoTerminal {
public:
    explicit TPseudoTerminal(std::uint32_t lineSpeed);

    int Master() const { return master_.Get(); }
    const std::string& SlavePath() const { return slavePath_; }

private:
    TFileDescriptor master_;
    // Held open for the pty's whole life and never read: without it, each time the tool
    // closes its port the master reports POLLHUP/EIO until the tool opens it again.
    TFileDescriptor slaveKeeper_;
    std::string slavePath_;
};
