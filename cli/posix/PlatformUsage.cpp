/*
 * Supplies the help text's platform pieces by position: the ports command, the --port option, and
 * the listing options, which bring their own closing blank line.
 */
#include "cli/PlatformUsage.h"

TPlatformUsage PlatformUsage()
{
    return {
        "  ports                      the machine's serial ports, from sysfs (no port is opened)",
        "  --port P      a port: COMn (/dev/ttyS<n-1>), a kernel name (ttyUSB0) or a path; give it\n"
        "                several times, or as a list (ttyUSB0,ttyUSB1), to run on every port at once",
        "For tests of ports: --sysfs-root DIR (default /sys/class/tty) and --by-id-dir DIR\n"
        "(default /dev/serial/by-id) say where the listing reads.\n\n",
    };
}
