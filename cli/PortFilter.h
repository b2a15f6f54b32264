#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "serial/PortDescription.h"

// What a listed port is picked by: `--port-filter KEY=VALUE`, a key for each row of one table
// (PortFilter.cpp) that the parser, the matcher and the help all read.
struct TPortFilter {
    std::string key;    // the key's name: "vid", "serial", ...
    std::string value;  // USB ids in lower case without "0x"; the others as given
    std::string given;  // "vid=0x0403", for messages
};

// "vid=0403", "pid=6001" (four hex digits, "0x" optional, any case), "serial=A50285BI" (exact),
// "name=ft232" (a part of the description, ignoring ASCII case), "location=1-1.*" (a pattern
// with * and ?). Throws TCommandLineError naming `text`.
TPortFilter ParsePortFilter(const std::string& text);

// Whether `port` passes `filters`: a key given twice passes either value, and every key given
// must pass. No filter passes every port.
bool PortPasses(const std::vector<TPortFilter>& filters, const TPortDescription& port);

// The keys by name, in the table's order: "vid", "pid", ...
std::vector<std::string> PortFilterKeys();

// The keys as the help explains them: "vid=0403 or pid=6001 (four hex digits, 0x optional),
// serial=S (exactly), ..."
std::string PortFilterKeysInWords();

// Whether all of `text` matches `pattern`, where * stands for any run of bytes (none too) and ?
// for one byte; every other byte stands for itself, letter case included.
bool WildcardMatches(std::string_view pattern, std::string_view text);
