#include "protocol/RateTable.h"

std::optional<TRateRow> RateTableRow(int index)
{
    if (index < 0 || index >= kRateCount)
        return std::nullopt;
    return kRateRows[static_cast<std::size_t>(index)];
}

std::optional<int> RateIndexOf(std::uint32_t serialRate)
{
    for (int index = 0; index < kRateCount; ++index)
        if (kRateRows[static_cast<std::size_t>(index)].serialRate == serialRate)
            return index;
    return std::nullopt;
}
