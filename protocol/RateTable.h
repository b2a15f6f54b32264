#pragma once

#include <cstdint>
#include <optional>

#include "protocol/BaudRate.h"

struct TRateRow {
    TBaudRate portSetting;     // the tool's own line speed
    std::uint32_t serialRate;  // sent to the module with cmdWriteSerialRate
    std::uint32_t pairedRate;  // sent to the module with cmdWritePairedRate
};

inline constexpr int kRateCount = 4;

// Row of the rate selector's index 0-3; no row for any other index.
std::optional<TRateRow> RateTableRow(int index);
