#pragma once

#include <windows.h>

#include <string>
#include <utility>

class TCommApi;

// A serial device opened for this program alone (no sharing), for overlapped transfers.
class TExclusiveDevice {
public:
    // Raises EComPort error 1 with the system's code when the device cannot be opened, or
    // opens but is no working serial port (Wine gives a stub for a vanished device: the
    // GetCommState check right after opening refuses it). Nothing stays open after a failure.
    TExclusiveDevice(TCommApi& api, const std::wstring& device);
    ~TExclusiveDevice();
    TExclusiveDevice(const TExclusiveDevice&) = delete;
    TExclusiveDevice& operator=(const TExclusiveDevice&) = delete;

    HANDLE Handle() const { return handle_; }
    // Gives the handle up to the caller, who closes it; this object then closes nothing.
    HANDLE Release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    TCommApi& Api() const { return api_; }

private:
    TCommApi& api_;
    HANDLE handle_;
};
