#pragma once

#include <string>

#include "cli/PortOutcome.h"

// One JSON object on one line, every field always present (null where it does not apply).
std::string OutcomeJson(const TPortOutcome& outcome);
// One readable line, without its line end.
std::string OutcomeLine(const TPortOutcome& outcome);
