#include <gtest/gtest.h>

#include "protocol/RateTable.h"

namespace {

TEST(RateTable, RowsOfTheRateSelector)
{
    struct Case {
        int index;
        TBaudRate port;
        std::uint32_t serial;
        std::uint32_t paired;
    };
    const Case cases[] = {
        {0, br1200, 1200, 9600},
        {1, br2400, 2400, 9600},
        {2, br4800, 4800, 19200},
        {3, br9600, 9600, 19200},
    };
    for (const Case& c : cases) {
        const auto row = RateTableRow(c.index);
        ASSERT_TRUE(row.has_value()) << c.index;
        EXPECT_EQ(row->portSetting, c.port);
        EXPECT_EQ(row->serialRate, c.serial);
        EXPECT_EQ(row->pairedRate, c.paired);
        // The port setting and the serial rate name the same line speed.
        EXPECT_EQ(BaudRateToBitsPerSecond(row->portSetting), row->serialRate);
    }
}

TEST(RateTable, NoRowOutsideTheSelector)
{
    EXPECT_FALSE(RateTableRow(-1).has_value());
    EXPECT_FALSE(RateTableRow(kRateCount).has_value());
}

TEST(RateTable, RowOfASerialRate)
{
    for (int index = 0; index < kRateCount; ++index)
        EXPECT_EQ(RateIndexOf(RateTableRow(index)->serialRate), index);
    // Line speeds the module does not take, the paired rates among them.
    for (const std::uint32_t rate : {0u, 600u, 1201u, 14400u, 115200u})
        EXPECT_FALSE(RateIndexOf(rate).has_value()) << rate;
}

TEST(BaudRate, SpeedTableByPosition)
{
    const std::uint32_t speeds[] = {9600, 110, 300, 600, 1200, 2400, 4800, 9600,
                                    14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    for (int i = 0; i < kBaudRateCount; ++i)
        EXPECT_EQ(BaudRateToBitsPerSecond(static_cast<TBaudRate>(i)), speeds[i]) << i;
    EXPECT_EQ(BaudRateToBitsPerSecond(brCustom, 31250), 31250u);
}

}  // namespace
