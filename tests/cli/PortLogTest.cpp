// --log-dir: a file per port and run, named by the port and the run, holding that port's trace
// and its outcome line, in a folder made when missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "cli/PortLog.h"
#include "tests/cli/FileLines.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using Fault = TSimulatedModule::Fault;

struct TNameCase {
    std::string port;
    std::string fileStart;
};

TEST(PortLog, TheNameKeepsOnlySafeCharactersOfThePort)
{
    const TRunIdentity run{std::chrono::sys_days{std::chrono::year{2026} / 1 / 2} + std::chrono::hours{3} +
                               std::chrono::minutes{4} + std::chrono::seconds{5},
                           4711};
    const TTemporaryFolder folder;
    const TPortLogFolder logs(folder.Path(), run);
    for (const TNameCase& c : std::vector<TNameCase>{
             {"ttyUSB0", "ttyUSB0"},
             {"/dev/pts/3", "_dev_pts_3"},
             {"COM3", "COM3"},
             {"\\\\.\\COM10", "__._COM10"},
             {"a b:c*?", "a_b_c__"},
             {"port-1.2_x", "port-1.2_x"},
             {"\xc5\x82\x1b", "___"},  // a two-byte letter and an escape
             {"..", ".."},
         }) {
        EXPECT_EQ(logs.PathFor(c.port), std::filesystem::absolute(folder.Path()) /
                                              (c.fileStart + "-20260102T030405Z-4711.log"))
            << c.port;
    }
}

// Two ports, one silent, with --json and without --trace: each file holds its own port's trace
// lines alone, then its JSON line; the folder is made, parents and all.
TEST(PortLog, EachPortsFileHoldsItsTraceAndItsOutcome)
{
    const TTemporaryFolder folder;
    const auto logFolder = folder.Path() / "new" / "logs";
    const auto good = StartModule(1200, 10);
    const auto silent = StartModule(1200, 20);
    silent->SetFault(Fault::Silent);
    const TMt307cRun run = RunMt307c({"read", "--port", good->DevicePath(), "--port", silent->DevicePath(), "--rate",
                                      "1200", "--json", "--log-dir", logFolder.string()});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.errors, "") << "the trace goes to the logs alone without --trace";

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(logFolder))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u);
    const std::regex name(R"((_dev_pts_\d+)-\d{8}T\d{6}Z-\d+\.log)");
    for (const auto& file : files) {
        std::smatch parts;
        const std::string fileName = file.filename().string();
        ASSERT_TRUE(std::regex_match(fileName, parts, name)) << fileName;
        const std::string port = parts[1].str() == "_dev_pts_" + good->DevicePath().substr(9) ? good->DevicePath()
                                                                                              : silent->DevicePath();
        const auto lines = LinesOfFile(file);
        ASSERT_GE(lines.size(), 3u) << fileName;  // the speed, the frame, then an answer or a time-out
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_NE(lines[i].find(" ms " + port + " "), std::string::npos) << lines[i];
        const auto sent = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.find(" > ") != std::string::npos; });
        EXPECT_NE(sent, lines.end()) << "no frame in " << fileName;
        const auto outcome = ParseJsonLine(lines.back());
        EXPECT_EQ(outcome["port"], port);
        EXPECT_EQ(outcome["outcome"], port == good->DevicePath() ? "ok" : "module-failed");
    }
}

}  // namespace
