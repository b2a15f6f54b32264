#pragma once

#include <cstdint>

// Watches what a port puts on and takes off the line, for a trace. Called on the thread that
// runs the transfer, while it runs; it must not call back into the port.
class TComTransferObserver {
public:
    virtual ~TComTransferObserver() = default;
    virtual void Sent(const std::uint8_t* bytes, int count) = 0;
    // One chunk as the device handed it over; a read may take several.
    virtual void Received(const std::uint8_t* bytes, int count) = 0;
    // A read that ended at its time-out with `received` of the `asked` bytes.
    virtual void ReadTimedOut(int asked, int received) = 0;
    virtual void LineSpeedSet(std::uint32_t bitsPerSecond) = 0;
};
