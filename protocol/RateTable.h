#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocol/BaudRate.h"

struct TRateRow {
    TBaudRate portSetting;     // the tool's own line speed
    std::uint32_t serialRate;  // sent to the module with cmdWriteSerialRate
    std::uint32_t pairedRate;  // sent to the module with cmdWritePairedRate
};

// The rate selector's rows, slowest first; every list, message and loop over the module's
// rates takes them from here. The paired rates are the module's own values, derived from no
// rule (not the next rate up, not twice the serial rate): a new row's paired rate comes from
// the module's documentation, never from the rows above.
inline constexpr std::array<TRateRow, 4> kRateRows = {{
    {br1200, 1200, 9600},
    {br2400, 2400, 9600},
    {br4800, 4800, 19200},
    {br9600, 9600, 19200},
}};

inline constexpr int kRateCount = static_cast<int>(kRateRows.size());

// Row of the rate selector's index 0 to kRateCount - 1; no row for any other index.
std::optional<TRateRow> RateTableRow(int index);

// Index of the row whose serial rate is `serialRate`; none for a rate the module does not take.
std::optional<int> RateIndexOf(std::uint32_t serialRate);
