#pragma once

#include <string>

#include "serial/PortDescription.h"

// One JSON object on one line, the same fields on every platform (null where there is nothing);
// one readable line (a device's own texts as TerminalText shows them, so that no adapter can
// send escape sequences to the terminal).
std::string PortDescriptionJson(const TPortDescription& port);
std::string PortDescriptionLine(const TPortDescription& port);
