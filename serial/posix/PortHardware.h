#pragma once

#include <functional>

class TComPort;

// What the driver of an open tty says is behind it.
enum class TPortHardware {
    Present,      // a UART, or a device whose driver speaks for it (USB adapters, modems)
    Absent,       // the kernel's UART layer found no UART at the port's address
    NotReported,  // the driver has no such query (pseudo-terminals, some gadgets)
};

struct TPortHardwareReport {
    TPortHardware hardware = TPortHardware::NotReported;
    int error = 0;  // the errno of a query that failed; then `hardware` means nothing
};

// Asks the driver of `fd` (TIOCGSERIAL). Reads nothing from the line and changes nothing on it.
using TPortHardwareQuery = std::function<TPortHardwareReport(int fd)>;
TPortHardwareReport QueryPortHardware(int fd);

// Refuses a port with nothing behind it as the open failure it is: EComPort error 1 with ENODEV,
// or with the query's errno when the driver could not be asked (EIO: the device is failing).
// A driver without the query is not refused for it.
void RequirePortHardware(int fd, const TPortHardwareQuery& query);

// For tests: how a port's Open asks the driver what is behind the port (a pseudo-terminal
// cannot play an empty UART). Set it before Open.
struct TComPortPlatformAccess {
    static void SetPortHardwareQuery(TComPort& port, TPortHardwareQuery query);
};
