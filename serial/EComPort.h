#pragma once

#include <stdexcept>
#include <string>

// Error numbers of the port object; each has a fixed text (see EComPort::Text).
enum TComErrorNumber : int {
    CE_OpenFailed = 1,
    CE_WriteFailed = 2,
    CE_ReadFailed = 3,
    CE_PurgeFailed = 5,
    CE_SetStateFailed = 7,
    CE_SetTimeoutsFailed = 8,
    CE_SetupComFailed = 9,
    CE_ClearComFailed = 10,
    CE_ModemStatFailed = 11,
    CE_PortNotOpen = 24,
};

// Every failure of the serial layer. The message is the error's text, followed by
// " (Error: <code>)" when a system code is known (> 0): on POSIX the errno of the failing call,
// on Windows its GetLastError() (serial/SystemCodeMeaning.h says what each means).
class EComPort : public std::runtime_error {
public:
    EComPort(TComErrorNumber number, int systemCode);

    // The same failure, found to have come from a device that is gone (unplugged, or the other
    // end hung up): the port has let go of it, so the next Open reaches the device afresh.
    EComPort AsDeviceGone() const;
    bool DeviceGone() const { return deviceGone_; }

    // The same failure of an open, met on a port whose last close had to leave a request to
    // the adapter's driver (Windows): that driver, not another program, may still hold it.
    EComPort AsHeldByItsDriver() const;
    bool HeldByItsDriver() const { return heldByItsDriver_; }

    // The same failure, met on the device file at `path`: a hint may look at the file's owner
    // and mode. Empty when the failure names no device.
    EComPort OnDevice(std::string path) const;
    const std::string& Device() const { return device_; }

    TComErrorNumber ErrorNumber() const { return number_; }
    // The system code of the failing call (POSIX: errno; Windows: GetLastError()), or -1 when
    // there is none.
    int SystemCode() const { return systemCode_; }

    static const char* Text(TComErrorNumber number);

private:
    TComErrorNumber number_;
    int systemCode_;
    bool deviceGone_ = false;
    bool heldByItsDriver_ = false;
    std::string device_;
};
