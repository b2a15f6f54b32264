#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

// How CLI11 takes an option's text (Cli11Adapter.h).
enum class TOptionKind {
    Flag,    // no value
    Value,   // one value; given again, the last one counts
    Values,  // one value each time it is given, all kept in their order
};

// What an option was given on the line, as typed, so that a refusal can quote it.
struct TGivenOption {
    const std::string& name;                  // "--rate"
    const std::vector<std::string>& values;  // one a time it was given; none for a flag

    const std::string& Last() const { return values.back(); }
};

// One option: its name, how it is taken, its help, how its text goes into the command line and,
// where a command may require it, whether the line holds it. Adding an option is a row here and
// its field of TCommandLine; a command takes it by naming it in its row.
struct TOptionRow {
    std::string name;
    TOptionKind kind;
    std::string help;  // its lines in the help, without the last line end; empty: not listed
    // Called only when the option was given; throws TCommandLineError naming the text refused.
    std::function<void(const TGivenOption& given, TCommandLine& line)> judge;
    std::function<bool(const TCommandLine& line)> present = nullptr;  // null: no command may require it
};

// Every option of the program, in the help's order; the platform's listing options are not among
// them (PortsListingOptionRows, cli/Platform.h).
const std::vector<TOptionRow>& OptionTable();
