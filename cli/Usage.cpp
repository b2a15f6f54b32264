/*
 * Builds the texts of --help and --version as whole strings and leaves the printing to the caller.
 * The help is one fixed text into which the platform's own pieces, taken from PlatformUsage, are
 * spliced.
 */
#include "cli/Usage.h"

#include "cli/PlatformUsage.h"

std::string UsageText()
{
    const TPlatformUsage platform = PlatformUsage();
    // The raw literals keep their line breaks and indentation exactly. The ports and --port pieces
    // get their line end from the literal that follows them, so they must not bring one; the
    // listing options stand directly before "Exit codes" and must end with their own blank line.
    return R"(Usage: mt307c COMMAND [OPTIONS]

Reads and writes the radio channel and serial rate of Kovrel MT-307c modules, on one port
or on many at once.

Commands:
)" + platform.portsCommand + R"(
  read  --port P --rate R    the module's frequency and channel (1 to 81)
  write --port P --rate R --channel C [--new-rate R2] [--verify]
                             sends the channel and the rate R2 (default R) at R, then moves
                             the port to R2; --verify reads the channel back at R2
  scan  --port P             finds the module's present rate and its channel

Options:
)" + platform.portOption + R"(
  --rate R      the module's present serial rate: 1200, 2400, 4800 or 9600
  --new-rate R  the rate to write (write only; default: --rate)
  --channel C   the channel to write, 1 to 81 (414.0 to 454.0 MHz in 0.5 MHz steps)
  --verify      after a write, read the channel back and compare
  --json        one JSON object per port and line, in the order the ports were given
  --trace       every frame sent and chunk received, with milliseconds and hex, on stderr
  --help        this text
  --version     the program's version

)" + platform.portsListingOptions + R"(Exit codes (with several ports, the highest of any port):
  0  every port succeeded
  1  a module did not answer, or answered wrong
  2  wrong usage (nothing was opened)
  3  a port could not be used
  4  a verification read back a different channel
)";
}

std::string VersionText()
{
    // Joined by the preprocessor's neighbour, literal concatenation, so MT307C_VERSION must be
    // defined as a quoted string.
    return "mt307c " MT307C_VERSION "\n";
}
