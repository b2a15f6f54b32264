/*
 * Supplies the Windows wording for the usage text, which tells the user that ports come from the
 * registry and are listed unopened.
 */
#include "cli/PlatformUsage.h"

TPlatformUsage PlatformUsage()
{
    return {
        "  ports                      the machine's serial ports, from the registry, with what the\n"
        "                             device manager knows of each (no port is opened)",
        "  --port P      a port: COM1, COM10 and so on, in any letter case; give it several times,\n"
        "                or as a list (COM3,COM4), to run on every port at once",
        "",
    };
}
