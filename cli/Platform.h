#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/JournalFile.h"
#include "cli/OptionTable.h"
#include "serial/PortDescription.h"

// What differs between mt307c and mt307c.exe: declared once here, defined by each platform in
// its folder (cli/posix/, cli/windows/), one file an idea, named in each group below. Beside
// them each folder holds its main.cpp, and Windows its own helpers (cli/windows/*.h).

// ---- The ports (Ports.cpp) ----

// The machine's serial ports in the window's order, described without opening any.
std::vector<TPortDescription> MachinePorts(const TCommandLine& line);
// The USB serial adapters the system knows but gives no port, for `ports` only: they are never
// chosen by a filter nor opened.
std::vector<TPortDescription> MachineAdaptersWithoutPort(const TCommandLine& line);

// The listing options only one platform has, for tests, taken by every command that lists ports
// and left out of the options' help: on Linux where the listing reads (--sysfs-root, --by-id-dir,
// --usb-root) and where a listed port's device is (--device-dir); on Windows a file of fake
// devices that stands for the system's (--fake-devices).
std::vector<TOptionRow> PortsListingOptionRows();

// The device file a port's name opens, as the listing and the line say.
std::string DeviceOfPort(const TCommandLine& line, const std::string& name);

// What two names of one device have alike: on Linux the device number of what the name opens
// (the path itself where there is nothing to look at yet), on Windows the name without a
// \\.\ or \\?\ prefix, in upper case. Opens nothing.
std::string DeviceIdentity(const TCommandLine& line, const std::string& name);

// Whether `name` is the terminal the program runs in: /dev/tty, or the terminal of its standard
// input, output or error (the console on Windows). Opens nothing.
bool IsOwnTerminal(const TCommandLine& line, const std::string& name);

// The lines of the help text that tell where ports come from and how they are named.
struct TPlatformUsage {
    std::string portsCommand;         // the `ports` line
    std::string portOption;           // the --port lines
    std::string portsListingOptions;  // a paragraph of `ports` options, with its blank line; may be empty
};
TPlatformUsage PlatformUsage();

// ---- The journal's file (JournalFile.cpp) ----

// The platform's file at `path`, opened for appending only (O_APPEND, FILE_APPEND_DATA) and made
// if missing; on Linux its folder is synced when the file is made, so that the new name survives
// a power loss as the lines do.
std::unique_ptr<TJournalFile> OpenJournalFile(const std::filesystem::path& path);

// ---- Ctrl+C (Interruption.cpp) ----
// The first Ctrl+C (or Ctrl+Break) only asks the run to stop: writes under way finish their
// frames and their port move, nothing new starts, every other port is told as interrupted. A
// second one, or the console or terminal going away, ends the program at once.
//
// The handler's one flag is the program's only global mutable state: a signal handler has
// nowhere else to leave word.

// Installs the handlers for the life of the process; main calls it before anything else.
void InstallInterruptionHandler();

// Whether the first Ctrl+C has come. Safe on any thread.
bool InterruptionRequested();

// After an interrupted run has printed every line: ends the program the way the platform tells a
// shell it was interrupted (Linux: SIGINT's default action; Windows: exit code 130). Ports still
// held by exchanges that were not waited for are let go of by the end of the process; on Linux
// their exclusive mode is cleared first, since it belongs to the tty and outlives the close.
[[noreturn]] void EndInterruptedRun();

// ---- The process and its terminal (Process.cpp) ----

// The operating system's number of this process, which names the run (cli/RunIdentity.h).
unsigned long ThisProcessId();

// Whether standard error is a terminal (a console on Windows), where a progress line can be
// redrawn in place.
bool StandardErrorIsTerminal();
