#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a plan names each row's adapter: one column for the whole file. A module has no identity
// of its own; the plan names the adapter it hangs on.
enum class TPlanIdentity { Port, Serial, Location };

const char* ColumnName(TPlanIdentity identity);  // "port", "serial", "location"

// One row of a plan: which adapter, and what to leave its module at.
struct TPlanRow {
    int line = 0;          // in the file, from 1
    std::string identity;  // the value of the identity column
    int channelIndex = 0;  // from 0
    int newRateIndex = 0;  // the rate the module is left at
    std::optional<int> rateIndex;  // its present rate, where the plan says it
};

struct TPlan {
    std::string fileName;  // as given, for the messages
    TPlanIdentity identity = TPlanIdentity::Port;
    std::vector<TPlanRow> rows;  // in the file's order
};

// A plan from its CSV text (cli/PlanCsv.h): a header of column names in any letter case,
// exactly one identity column, `channel`, `new_rate`, optionally `rate`. Any fault throws
// TCommandLineError naming `fileName`:LINE and the column.
TPlan ParsePlan(std::string_view text, const std::string& fileName);

// ParsePlan of the file at `path` (UTF-8, as given on the command line); a file that cannot be
// read is a TCommandLineError too.
TPlan ReadPlanFile(const std::string& path);
