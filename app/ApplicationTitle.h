#pragma once

#include <QString>

// The application title, derived from the executable's file name: what follows the last "/",
// cut before its first "." (the first, not the last), every character after the first in
// lower case; the first keeps its case. "/opt/KONFIG.EXE" gives "Konfig", "rs.Setup.exe" "rs".
QString ApplicationTitle(const QString& executablePath);
