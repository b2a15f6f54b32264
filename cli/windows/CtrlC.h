#pragma once

// The exit code after Ctrl+C or Ctrl+Break: the 130 a shell reports for a program that SIGINT
// ended on Linux, so that a script tells an interrupted run from any outcome of the tool.
inline constexpr unsigned kInterruptedExitCode = 130;

// From now on Ctrl+C, Ctrl+Break and closing the console end the program at once with
// kInterruptedExitCode; the system closes every port it had open.
void EndAtOnceOnCtrlC();
