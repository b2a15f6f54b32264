// The command table is the whole of a command: its name, its options, what it requires and its
// job, with nothing elsewhere that could run another command in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Program.h"

namespace {

// A valid value for an option a row requires.
std::vector<std::string> SampleArguments(const std::string& option)
{
    const std::vector<std::vector<std::string>> samples = {
        {"--port", "P"}, {"--rate", "1200"}, {"--new-rate", "2400"}, {"--channel", "5"}, {"--plan", "rack.csv"},
    };
    for (const std::vector<std::string>& sample : samples) {
        if (sample.front() == option)
            return sample;
    }
    ADD_FAILURE() << "no sample for a required option";
    return {};
}

std::vector<std::string> NameWithRequiredOptions(const TCommandRow& row)
{
    std::vector<std::string> arguments{row.name};
    for (const TRequirement& requirement : row.required) {
        const std::vector<std::string> sample = SampleArguments(requirement.option);
        arguments.insert(arguments.end(), sample.begin(), sample.end());
    }
    return arguments;
}

struct TJobRun {
    std::string row;      // whose job ran
    std::string command;  // the command the parsed line named
};

// `table` with every job replaced by one that only records which row's job ran.
TCommandTable WithFakeJobs(TCommandTable table, std::vector<TJobRun>& ran)
{
    for (TCommandRow& row : table) {
        row.job = [&ran, name = row.name](const TCommandLine& line, std::ostream&, std::ostream&) {
            ran.push_back({name, line.command});
            return 0;
        };
    }
    return table;
}

TCommandRow& RowNamed(TCommandTable& table, const std::string& name)
{
    const auto row = std::find_if(table.begin(), table.end(), [&](const TCommandRow& r) { return r.name == name; });
    if (row == table.end())
        throw std::invalid_argument("no row " + name);
    return *row;
}

TEST(CommandTable, EveryRowWithItsRequiredOptionsRunsItsOwnJob)
{
    const TCommandTable table = CommandTable();
    for (const TCommandRow& row : table) {
        std::vector<TJobRun> ran;
        std::ostringstream out, errors;
        EXPECT_EQ(RunProgram(WithFakeJobs(table, ran), NameWithRequiredOptions(row), out, errors), 0)
            << row.name << ": " << errors.str();
        ASSERT_EQ(ran.size(), 1u) << row.name;
        EXPECT_EQ(ran[0].row, row.name);
        EXPECT_EQ(ran[0].command, row.name);
        EXPECT_EQ(out.str(), "");
    }
}

TEST(CommandTable, EveryCommandOfTheProgramHasARowWithAJob)
{
    const TCommandTable table = CommandTable();
    for (const char* command : {"ports", "read", "write", "scan"})
        EXPECT_TRUE(static_cast<bool>(RowOf(table, command).job)) << command;
}

// Where a chain of names once ended in the scan: a command the table has lost is the program's
// own fault, and never runs another command's job.
TEST(CommandTable, ACommandWithoutARowOrAJobIsALogicErrorNotAScan)
{
    std::vector<TJobRun> ran;
    std::ostringstream out, errors;
    TCommandTable jobless = WithFakeJobs(CommandTable(), ran);
    RowNamed(jobless, "read").job = nullptr;
    EXPECT_THROW(RunProgram(jobless, {"read", "--port", "P", "--rate", "1200"}, out, errors), std::logic_error);

    TCommandTable rowless = WithFakeJobs(CommandTable(), ran);
    rowless.erase(std::find_if(rowless.begin(), rowless.end(), [](const TCommandRow& r) { return r.name == "read"; }));
    TCommandLine line;
    line.asked = TAsked::Command;
    line.command = "read";
    line.ports = {"P"};
    line.rateIndex = 0;
    EXPECT_THROW(RunCommand(rowless, line, out, errors), std::logic_error);
    EXPECT_EQ(RunProgram(rowless, {"read", "--port", "P", "--rate", "1200"}, out, errors), 2);
    const std::string refusal = errors.str();
    EXPECT_EQ(refusal.find("mt307c: 'read': not a command ("), 0u) << refusal;
    EXPECT_EQ(refusal.find("read", 16), std::string::npos) << refusal;  // not among the commands listed
    EXPECT_TRUE(ran.empty());
}

// A row alone makes its command: its name, its options and no others, what it requires, its
// place in the help and in the list of commands. Here the scan's row becomes a `hello`.
TEST(CommandTable, ARowAloneMakesTheCommand)
{
    std::vector<TJobRun> ran;
    TCommandTable table = WithFakeJobs(CommandTable(), ran);
    RowNamed(table, "scan") = {"hello", {"--port", "--trace"}, {{"--port", "a port to ask"}},
                               false,
                               [&ran](const TCommandLine& line, std::ostream&, std::ostream&) {
                                   ran.push_back({"hello " + line.ports.at(0), line.command});
                                   return 0;
                               },
                               "  hello --port P             a row of the test's own"};
    const auto run = [&table](const std::vector<std::string>& arguments) {
        std::ostringstream out, errors;
        const int code = RunProgram(table, arguments, out, errors);
        return std::make_pair(code, out.str() + errors.str());
    };

    EXPECT_EQ(run({"hello", "--port", "ttyUSB3", "--trace"}).first, 0);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].row, "hello ttyUSB3");
    EXPECT_EQ(run({"hello"}), std::make_pair(2, std::string("mt307c: --port: hello needs a port to ask\n")));
    EXPECT_EQ(run({"hello", "--port", "P", "--rate", "1200"}),
              std::make_pair(2, std::string("mt307c: --rate: not an option of hello\n")));
    const auto [code, refusal] = run({"scan", "--port", "P"});
    EXPECT_EQ(code, 2);
    EXPECT_EQ(refusal.find("mt307c: 'scan': not a command ("), 0u) << refusal;
    EXPECT_NE(refusal.find(" hello)\n"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find("scan", 16), std::string::npos) << refusal;
    const std::string help = run({"--help"}).second;
    EXPECT_NE(help.find("\n  hello --port P             a row of the test's own\n\nOptions:"), std::string::npos);
    EXPECT_EQ(help.find("  scan  --port P"), std::string::npos);
    EXPECT_EQ(ran.size(), 1u);
}

// Two rows of one name would have one run the other's job.
TEST(CommandTable, TwoRowsOfOneNameAreALogicError)
{
    std::ostringstream out, errors;
    TCommandTable table = CommandTable();
    table.push_back(RowNamed(table, "scan"));
    table.back().job = nullptr;
    EXPECT_THROW(RunProgram(table, {"ports"}, out, errors), std::logic_error);
}

// A row names its options by the option table's names: a slip of the pen is the program's own
// fault at the first parse, not an option quietly missing from the command.
TEST(CommandTable, AnOptionWithoutARowOrAnUnrequirableRequirementIsALogicError)
{
    std::ostringstream out, errors;
    TCommandTable misnamed = CommandTable();
    RowNamed(misnamed, "scan").options.push_back("--rate-hnit");
    EXPECT_THROW(RunProgram(misnamed, {"ports"}, out, errors), std::logic_error);

    TCommandTable unrequirable = CommandTable();
    RowNamed(unrequirable, "scan").required.push_back({"--trace", "a trace"});
    EXPECT_THROW(RunProgram(unrequirable, {"scan", "--port", "P"}, out, errors), std::logic_error);
}

}  // namespace
