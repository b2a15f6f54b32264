// The manual pages, the README and the notes in docs/ name the rates and the channels in prose;
// each list there is the rate table's whole, in one of its orders, and each count the channel
// plan's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/PortFilter.h"
#include "protocol/ChannelPlan.h"
#include "protocol/RateTable.h"

namespace {

std::string Document(const std::string& path)
{
    std::ifstream file(std::string(MT_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<long> Numbers(const std::string& text)
{
    std::vector<long> numbers;
    const std::regex number("[0-9]+");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), number); match != std::sregex_iterator(); ++match)
        numbers.push_back(std::stol(match->str()));
    return numbers;
}

std::vector<long> TableRates()
{
    std::vector<long> rates;
    for (const TRateRow& row : kRateRows)
        rates.push_back(static_cast<long>(row.serialRate));
    return rates;
}

bool IsARate(long number)
{
    const std::vector<long> rates = TableRates();
    return std::find(rates.begin(), rates.end(), number) != rates.end();
}

// The README, the manual pages and every note in docs/, so that a note added later is read too.
std::vector<std::string> Documents()
{
    std::vector<std::string> documents = {"README.md", "cli/mt307c.1", "app/mt307c-konfig.1"};
    std::vector<std::string> notes;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MT_SOURCE_DIR) + "/docs"))
        if (entry.path().extension() == ".md")
            notes.push_back("docs/" + entry.path().filename().string());
    std::sort(notes.begin(), notes.end());
    documents.insert(documents.end(), notes.begin(), notes.end());
    return documents;
}

class DocumentedLists : public ::testing::TestWithParam<std::string> {};

// "1200, 2400, 4800 or 9600", "9600, 4800, 2400 and 1200 bit/s": any list with a rate in it.
TEST_P(DocumentedLists, EveryListOfRatesIsTheWholeTableInOrder)
{
    const std::string text = Document(GetParam());
    ASSERT_FALSE(text.empty()) << GetParam();
    std::vector<long> slowestFirst = TableRates();
    std::vector<long> fastestFirst(slowestFirst.rbegin(), slowestFirst.rend());
    const std::regex list("[0-9]+(, [0-9]+)*,? (or|and) [0-9]+( bit/s)?");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), list); match != std::sregex_iterator(); ++match) {
        const std::vector<long> numbers = Numbers(match->str());
        if (match->str().ends_with("bit/s") || std::any_of(numbers.begin(), numbers.end(), IsARate)) {
            EXPECT_TRUE(numbers == slowestFirst || numbers == fastestFirst) << GetParam() << ": " << match->str();
        }
    }
}

// "1200 to 9600 bit/s", "1 to 81", "81 channels".
TEST_P(DocumentedLists, EveryRangeOfRatesAndChannelsIsTheTables)
{
    const std::string text = Document(GetParam());
    const std::regex rates("([0-9]+) to ([0-9]+) bit/s");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), rates); match != std::sregex_iterator(); ++match) {
        EXPECT_EQ(std::stol((*match)[1]), TableRates().front()) << match->str();
        EXPECT_EQ(std::stol((*match)[2]), TableRates().back()) << match->str();
    }
    const std::regex channels("\\b1 to ([0-9]+)\\b|\\b([0-9]+) channels\\b");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), channels); match != std::sregex_iterator(); ++match)
        EXPECT_EQ(std::stol((*match)[1].matched ? (*match)[1] : (*match)[2]), kChannelCount) << match->str();
}

// A document that explains --port-filter names every key of the filter table, each as its own
// word: `vid` in Markdown, ".B vid" in a manual page.
TEST_P(DocumentedLists, AnExplanationOfPortFiltersNamesEveryKey)
{
    const std::string text = Document(GetParam());
    if (text.find("port-filter KEY") == std::string::npos && text.find("port\\-filter \" KEY") == std::string::npos)
        return;
    for (const std::string& key : PortFilterKeys()) {
        const bool named = text.find("`" + key + "`") != std::string::npos || text.find(".B " + key + "\n") != std::string::npos;
        EXPECT_TRUE(named) << GetParam() << " does not name the filter key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentedLists, ::testing::ValuesIn(Documents()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
