// A plan as people save it: by hand in an editor, or from a spreadsheet in a Polish locale
// (';', CRLF, a byte order mark, every field quoted). Every fault names the file, the line and
// the column.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Plan.h"
#include "cli/PlanCsv.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Feeds plan texts to ParsePlan through two parameter tables and checks either the rows that come
// out or the exact text of the TCommandLineError. Parsed rows first go through Seen(), which turns
// the parser's indexes into channel numbers and bit rates, so that the tables read like the plans
// themselves. The PrintTo overloads only serve failure output. The last test goes through
// ReadPlanFile instead, which adds the reading of a real file, the file name kept in the plan and
// the refusal of an unreadable path.
struct TRowSeen {
    int line;
    std::string identity;
    int channel;  // a number, from 1
    std::uint32_t newRate;
    std::optional<std::uint32_t> rate;
    bool operator==(const TRowSeen&) const = default;
};

// Channel index 43 becomes channel 44 and rate index 3 becomes 9600, while the order of the rows
// is kept, so a test can compare the whole vector at once.
std::vector<TRowSeen> Seen(const TPlan& plan)
{
    // The order matters: newRateIndex and rateIndex are positions in this array. Another order
    // would make right plans look wrong, and an index above 3 would read past the end.
    const std::uint32_t rates[] = {1200, 2400, 4800, 9600};
    std::vector<TRowSeen> rows;
    for (const TPlanRow& row : plan.rows) {
        // An absent rate stays std::nullopt instead of falling back to a number, so a row without
        // a rate is told apart from one that names 1200, whose index is 0.
        rows.push_back({row.line, row.identity, row.channelIndex + 1, rates[row.newRateIndex],
                        row.rateIndex ? std::optional<std::uint32_t>(rates[*row.rateIndex]) : std::nullopt});
    }
    return rows;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TRowSeen. Without it a mismatch would be shown as raw bytes.
void PrintTo(const TRowSeen& row, std::ostream* out)
{
    *out << "{line " << row.line << ", '" << row.identity << "', channel " << row.channel << ", new " << row.newRate
         << ", rate " << (row.rate ? std::to_string(*row.rate) : "none") << "}";
}

// The name becomes part of the test's name through the lambda at the end of the table, so it must
// be unique there and hold only letters and digits.
struct TGoodPlan {
    std::string name;
    std::string text;
    TPlanIdentity identity;
    std::vector<TRowSeen> rows;
};

void PrintTo(const TGoodPlan& plan, std::ostream* out)
{
    *out << plan.name;
}

class GoodPlans : public ::testing::TestWithParam<TGoodPlan> {};

TEST_P(GoodPlans, GiveTheirRowsWithTheirLines)
{
    // The text comes from the table and no file is read here; "rack.csv" is just the name the plan
    // goes by.
    const TPlan plan = ParsePlan(GetParam().text, "rack.csv");
    EXPECT_EQ(plan.identity, GetParam().identity);
    EXPECT_EQ(Seen(plan), GetParam().rows);
}

// A string of its own, because a hex escape swallows every hex digit that follows it: a plan text
// starting with "a" could not follow \xBF within the same literal.
const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Table, GoodPlans,
    ::testing::Values(
        TGoodPlan{"HandWritten", "port,channel,new_rate\nttyUSB0,44,9600\nttyUSB1,1,1200\n", TPlanIdentity::Port,
                  {{2, "ttyUSB0", 44, 9600, {}}, {3, "ttyUSB1", 1, 1200, {}}}},
        TGoodPlan{"NoLastLineEnd", "port,channel,new_rate\nttyUSB0,44,9600", TPlanIdentity::Port,
                  {{2, "ttyUSB0", 44, 9600, {}}}},
        // What a spreadsheet in a Polish locale saves: ';', CRLF, a byte order mark, quotes.
        TGoodPlan{"PolishSpreadsheet",
                  kBom + "\"Serial\";\"Channel\";\"New_Rate\";\"Rate\"\r\n"
                         "\"A10K3X7Q\";\"44\";\"9600\";\"1200\"\r\n"
                         "\"B20;Z\";\"81\";\"2400\";\"\"\r\n"
                         ";;;\r\n",
                  TPlanIdentity::Serial, {{2, "A10K3X7Q", 44, 9600, 1200}, {3, "B20;Z", 81, 2400, {}}}},
        TGoodPlan{"HeaderInAnyCaseAndColumnsInAnyOrder", "NEW_RATE,Rate,chAnnel,LOCATION\r\n4800,,7,1-1.2:1.0\r\n",
                  TPlanIdentity::Location, {{2, "1-1.2:1.0", 7, 4800, {}}}},
        TGoodPlan{"CommentsBlankLinesAndBlanksAroundFields",
                  "# rack 3, shelf B\n\nport , channel , new_rate\n  # spare\n\n ttyUSB0 , 44 ,9600 \n\t\n",
                  TPlanIdentity::Port, {{6, "ttyUSB0", 44, 9600, {}}}},
        TGoodPlan{"QuotesAsRfc4180HasThem",
                  "port,channel,new_rate\n\"/tmp/a \"\"b\"\",c\",5,1200\n\"/tmp/two\nlines\",6,1200\n/tmp/x,7,1200\n",
                  TPlanIdentity::Port,
                  {{2, "/tmp/a \"b\",c", 5, 1200, {}}, {3, "/tmp/two\nlines", 6, 1200, {}}, {5, "/tmp/x", 7, 1200, {}}}},
        TGoodPlan{"AHeaderAlone", "port,channel,new_rate\r\n", TPlanIdentity::Port, {}},
        TGoodPlan{"ARowShorterThanTheHeaderWithoutItsOptionalRate", "port,channel,new_rate,rate\nttyS0,2,2400\n",
                  TPlanIdentity::Port, {{2, "ttyS0", 2, 2400, {}}}}),
    [](const auto& info) { return info.param.name; });

struct TBadPlan {
    std::string name;
    std::string text;
    std::string message;  // the whole message, after "mt307c: "
};

void PrintTo(const TBadPlan& plan, std::ostream* out)
{
    *out << plan.name;
}

class BadPlans : public ::testing::TestWithParam<TBadPlan> {};

TEST_P(BadPlans, AreRefusedNamingFileLineAndColumn)
{
    try {
        ParsePlan(GetParam().text, "rack.csv");
        // Reached only when ParsePlan returns. FAIL() records the failure and leaves the test
        // body; an exception of another type is not caught below and fails the test as well.
        FAIL() << "accepted";
    } catch (const TCommandLineError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadPlans,
    ::testing::Values(
        TBadPlan{"ChannelOutOfRange", "port,channel,new_rate\na,5,1200\nb,5,1200\nc,82,1200\n",
                 "rack.csv:4: channel '82': not a channel (1 to 81)"},
        TBadPlan{"ChannelZeroOnLineThreeAfterAComment", "port;channel;new_rate\r\n# x\r\nttyUSB0;0;1200\r\n",
                 "rack.csv:3: channel '0': not a channel (1 to 81)"},
        TBadPlan{"ChannelNotANumber", "port,channel,new_rate\na,4x,1200\n", "rack.csv:2: channel '4x': not a channel (1 to 81)"},
        TBadPlan{"NewRateNotInTheTable", "port,channel,new_rate\na,5,19200\n",
                 "rack.csv:2: new_rate '19200': not a rate of the module (1200, 2400, 4800 or 9600)"},
        TBadPlan{"RateNotInTheTable", "port,channel,new_rate,rate\na,5,1200,300\n",
                 "rack.csv:2: rate '300': not a rate of the module (1200, 2400, 4800 or 9600)"},
        TBadPlan{"EmptyChannel", "port,channel,new_rate\na,,1200\n", "rack.csv:2: channel '': empty"},
        TBadPlan{"EmptyIdentity", "serial,channel,new_rate\n\"\",5,1200\n", "rack.csv:2: serial '': empty"},
        TBadPlan{"UnknownColumn", "port,channel,new_rate,colour\n",
                 "rack.csv:1: column 'colour': not a column of a plan (port, serial, location, channel, new_rate "
                 "and rate)"},
        TBadPlan{"ColumnTwice", "port,channel,Channel,new_rate\n", "rack.csv:1: column 'Channel': named twice"},
        TBadPlan{"TwoIdentityColumns", "port,serial,channel,new_rate\n",
                 "rack.csv:1: columns port and serial: a plan names its adapters by one of port, serial or location"},
        TBadPlan{"NoIdentityColumn", "channel,new_rate\n", "rack.csv:1: no identity column (port, serial or location)"},
        TBadPlan{"NoNewRateColumn", "# c\nport,channel\n", "rack.csv:2: no new_rate column"},
        TBadPlan{"NoHeader", kBom + "# nothing but a comment\r\n\r\n",
                 "rack.csv:1: no header line (port, serial, location, channel, new_rate and rate)"},
        TBadPlan{"MoreFieldsThanTheHeader", "port,channel,new_rate\na,5,1200,\n",
                 "rack.csv:2: column 4: beyond the header's 3 columns"},
        TBadPlan{"QuoteLeftOpen", "port,channel,new_rate\na,5,1200\n\"b,5,1200\n", "rack.csv:3: column 1: a quote left open"},
        TBadPlan{"TextAfterAClosingQuote", "port,channel,new_rate\na,\"5\"x,1200\n",
                 "rack.csv:2: column 2: text after a closing quote"},
        TBadPlan{"QuoteInsideAnUnquotedField", "port,channel,new_rate\na\"b,5,1200\n",
                 "rack.csv:2: column 1: a quote inside an unquoted field (quote the whole field)"},
        // The line a quoted field spread over lines ends on counts, so the next row's line is right.
        TBadPlan{"LineCountedAcrossAQuotedLineEnd", "port,channel,new_rate\n\"a\r\nb\",5,1200\nc,5,1201\n",
                 "rack.csv:4: new_rate '1201': not a rate of the module (1200, 2400, 4800 or 9600)"}),
    [](const auto& info) { return info.param.name; });

TEST(PlanFile, IsReadAsSavedAndAMissingOneIsRefusedByName)
{
    const TTemporaryFolder folder;
    // The blank and the non-ASCII letter show that the path reaches the file system, and comes
    // back in fileName, unchanged.
    const std::string path = (folder.Path() / "rack ż.csv").string();
    // Binary mode keeps each CRLF as written. The stream is a temporary, so it is flushed and
    // closed at the end of this statement, before ReadPlanFile opens the file.
    std::ofstream(path, std::ios::binary) << kBom << "\"port\";\"channel\";\"new_rate\"\r\n\"COM3\";\"12\";\"4800\"\r\n";
    const TPlan plan = ReadPlanFile(path);
    EXPECT_EQ(plan.fileName, path);
    EXPECT_EQ(Seen(plan), (std::vector<TRowSeen>{{2, "COM3", 12, 4800, {}}}));

    const std::string missing = (folder.Path() / "none.csv").string();
    try {
        ReadPlanFile(missing);
        FAIL() << "accepted";
    } catch (const TCommandLineError& error) {
        EXPECT_EQ(std::string(error.what()), "--plan '" + missing + "': cannot be read");
    }
}

}  // namespace
