#pragma once

#include <string>

// The application title, derived from the executable's full file name: what follows the last
// "\", cut before its first "." (the first, not the last), every character after the first in
// lower case by the system's rule; the first keeps its case. "C:\Tools\KONFIG.EXE" gives
// "Konfig", "rs.Setup.exe" gives "rs".
std::wstring ApplicationTitle(const std::wstring& executablePath);

// The same for this process's executable.
std::wstring ApplicationTitle();
