#pragma once

#include <string>

#include "serial/posix/UniqueFd.h"

// A tty opened for this program alone, non-blocking. Other programs are kept out both ways
// Linux offers: an flock (advisory, honoured by serial tools) and TIOCEXCL (which root
// bypasses, so a tty already marked exclusive is refused here as well).
class TExclusiveDevice {
public:
    // Raises EComPort error 1 with the errno when the device cannot be opened, is not a tty,
    // or is held by someone else (EBUSY). Nothing stays open or locked after a failure.
    explicit TExclusiveDevice(const std::string& path);
    // Gives up the exclusive mode and the lock, then closes.
    ~TExclusiveDevice();
    TExclusiveDevice(const TExclusiveDevice&) = delete;
    TExclusiveDevice& operator=(const TExclusiveDevice&) = delete;

    int Fd() const { return fd_.Get(); }

private:
    TUniqueFd fd_;
};
