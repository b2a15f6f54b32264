#pragma once

#include <string>
#include <string_view>

// Text from outside the program (a port's name, a device's own strings) made safe to print on a
// terminal: every character the window's port list removes (C0, DEL, C1, U+202A to U+202E,
// U+2066 to U+2069, U+2028 and U+2029) is shown as an escape instead, \xNN for a byte below
// 0x80 and \uNNNN for the others, and so is every byte that is not part of valid UTF-8, so that
// a raw 8-bit control cannot reach a terminal that reads Latin-1. Everything else is kept.
std::string TerminalText(std::string_view text);
