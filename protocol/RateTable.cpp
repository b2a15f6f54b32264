#include "protocol/RateTable.h"

std::optional<TRateRow> RateTableRow(int index)
{
    static constexpr TRateRow rows[kRateCount] = {
        {br1200, 1200, 9600},
        {br2400, 2400, 9600},
        {br4800, 4800, 19200},
        {br9600, 9600, 19200},
    };
    if (index < 0 || index >= kRateCount)
        return std::nullopt;
    return rows[index];
}
