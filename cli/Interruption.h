#pragma once

// Ctrl+C for mt307c, one file per platform (cli/posix/, cli/windows/). The first Ctrl+C (or
// Ctrl+Break) only asks the run to stop: writes under way finish their frames and their port
// move, nothing new starts, every other port is told as interrupted. A second one, or the
// console or terminal going away, ends the program at once.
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
