// Ports chosen by what they are, over a fake sysfs tree whose devices are simulated modules'
// pseudo-terminals: filters, --all-ports, --wait-port, and the refusals before anything opens.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/PortSelection.h"
#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"
#include "tests/cli/UsageRefusals.h"
#include "tests/support/FakeSysfsTree.h"
#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A rack of FTDI adapters (and one CH340) in the fake tree; each kernel name's device in the
// device folder is a link to whatever the test puts behind it.
class PortSelection : public ::testing::Test {
protected:
    void AddAdapter(const std::string& tty, const std::string& usbPort, const std::string& vendor,
                    const std::string& serial)
    {
        tree_.AddUsbDevice("pci0/usb1/" + usbPort, vendor, "6001", "FTDI", "FT232R USB UART", serial);
        tree_.AddTty(tty, "pci0/usb1/" + usbPort + "/" + usbPort + ":1.0/" + tty, "ftdi_sio");
    }
    void PutDevice(const std::string& tty, const std::string& path)
    {
        fs::create_symlink(path, devices_.Path() / tty);
    }
    std::vector<std::string> Listing(std::vector<std::string> arguments) const
    {
        for (const std::string& option : std::vector<std::string>{"--sysfs-root", tree_.TtyRoot().string(), "--by-id-dir",
                                                                  tree_.ById().string(), "--device-dir",
                                                                  devices_.Path().string()})
            arguments.push_back(option);
        return arguments;
    }
    std::string Device(const std::string& tty) const { return (devices_.Path() / tty).string(); }

    TFakeSysfsTree tree_;
    TTemporaryFolder devices_;
};

// One busy adapter and one that vanished after the listing, beside working ones: each is its own
// port-failed line, in the list's order, and the others are read.
TEST_F(PortSelection, FilteredRunFailsBusyAndVanishedPortsAloneAndReadsTheRest)
{
    const auto first = StartModule(1200, 5);
    const auto busy = StartModule(1200, 6);
    const auto last = StartModule(1200, 8);
    const auto other = StartModule(1200, 9);  // another maker's: not chosen, never spoken to
    AddAdapter("ttyUSB0", "1-1.1", "0403", "A0");
    AddAdapter("ttyUSB1", "1-1.2", "0403", "A1");
    AddAdapter("ttyUSB2", "1-1.3", "0403", "A2");  // listed, but its device is gone
    AddAdapter("ttyUSB3", "1-1.4", "0403", "A3");
    AddAdapter("ttyUSB4", "1-2", "1a86", "");
    PutDevice("ttyUSB0", first->SlavePath());
    PutDevice("ttyUSB1", busy->SlavePath());
    PutDevice("ttyUSB3", last->SlavePath());
    PutDevice("ttyUSB4", other->SlavePath());
    const THeldPort holder(busy->SlavePath());
    ASSERT_TRUE(holder.Held());

    const TMt307cRun run = RunMt307c(Listing({"read", "--port-filter", "vid=0x0403", "--rate", "1200", "--json"}));
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ASSERT_EQ(run.lines.size(), 4u) << run.output;
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ttyUSB0", "ok"}, {"ttyUSB1", "port-failed"}, {"ttyUSB2", "port-failed"}, {"ttyUSB3", "ok"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto json = ParseJsonLine(run.lines[i]);
        EXPECT_EQ(json["port"], expected[i].first);
        EXPECT_EQ(json["device"], Device(expected[i].first));
        EXPECT_EQ(json["outcome"], expected[i].second) << run.lines[i];
    }
    EXPECT_EQ(ParseJsonLine(run.lines[0])["channel"], 5);
    EXPECT_EQ(ParseJsonLine(run.lines[3])["channel"], 8);
    EXPECT_TRUE(busy->Heard().empty());
    EXPECT_TRUE(other->Heard().empty());
}

// Each key picks the adapters its rule says, and --all-ports takes every listed one.
TEST_F(PortSelection, EachKeyChoosesItsAdapters)
{
    std::vector<std::unique_ptr<TSimulatedModule>> modules;
    AddAdapter("ttyUSB0", "1-1.1", "0403", "A0");
    AddAdapter("ttyUSB1", "1-1.2", "0403", "B1");
    AddAdapter("ttyUSB2", "3-4", "1a86", "");
    for (const char* tty : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) {
        modules.push_back(StartModule(1200, 20));
        PutDevice(tty, modules.back()->SlavePath());
    }
    struct TCase {
        std::vector<std::string> arguments;
        std::vector<std::string> chosen;
    };
    const std::vector<TCase> cases = {
        {{"--port-filter", "serial=B1"}, {"ttyUSB1"}},
        {{"--port-filter", "location=1-1.*"}, {"ttyUSB0", "ttyUSB1"}},
        {{"--port-filter", "location=3-4:1.0"}, {"ttyUSB2"}},
        {{"--port-filter", "vid=1A86", "--port-filter", "serial=A0"}, {}},  // keys must all match
        {{"--port-filter", "serial=A0", "--port-filter", "serial=B1"}, {"ttyUSB0", "ttyUSB1"}},
        {{"--port-filter", "name=usb uart", "--port-filter", "pid=6001"}, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}},
        {{"--all-ports"}, {"ttyUSB0", "ttyUSB1", "ttyUSB2"}},
    };
    for (const auto& [filters, chosen] : cases) {
        std::vector<std::string> arguments{"scan", "--json"};
        arguments.insert(arguments.end(), filters.begin(), filters.end());
        const TMt307cRun run = RunMt307c(Listing(arguments));
        std::vector<std::string> ran;
        for (const std::string& line : run.lines) {
            const auto json = ParseJsonLine(line);
            EXPECT_EQ(json["outcome"], "ok") << line;
            ran.push_back(json["port"]);
        }
        EXPECT_EQ(ran, chosen) << ::testing::PrintToString(filters);
        EXPECT_EQ(run.exitCode, chosen.empty() ? 2 : 0) << run.errors;
    }
    // `ports` lists what a filter chooses, with each adapter's location.
    const TMt307cRun ports = RunMt307c(Listing({"ports", "--port-filter", "location=1-1.2*", "--json"}));
    ASSERT_EQ(ports.lines.size(), 1u) << ports.output << ports.errors;
    EXPECT_EQ(ParseJsonLine(ports.lines[0])["location"], "1-1.2:1.0");
    EXPECT_EQ(ParseJsonLine(ports.lines[0])["device"], Device("ttyUSB1"));
}

// Wrong usage before anything is opened: the ways of choosing mixed, a filter that matches
// nothing, the program's own terminal, and one device under two names.
TEST_F(PortSelection, RefusalsOpenNoPort)
{
    const auto module = StartModule();
    AddAdapter("ttyUSB0", "1-1.1", "0403", "A0");
    PutDevice("ttyUSB0", module->SlavePath());
    const std::string slave = module->SlavePath();
    const TTemporaryFolder links;
    fs::create_symlink(slave, links.Path() / "alias");
    const std::string alias = (links.Path() / "alias").string();
    const std::string doubled = "/dev//" + slave.substr(std::string("/dev/").size());

    ExpectRefusedOpeningNoPort(slave, {
        {Listing({"read", "--port", slave, "--port-filter", "vid=0403", "--rate", "1200"}), "--port-filter: not with --port"},
        {Listing({"scan", "--all-ports", "--port", slave}), "--all-ports: not with"},
        {Listing({"scan", "--all-ports", "--port-filter", "vid=0403"}), "--all-ports: not with"},
        {Listing({"read", "--port-filter", "vid=1234", "--rate", "1200"}), "--port-filter: no listed port matches vid=1234"},
        {Listing({"ports", "--port-filter", "serial=nothing"}), "--port-filter: no listed port matches serial=nothing"},
        {Listing({"scan", "--port-filter", "vid=12345"}), "--port-filter 'vid=12345'"},
        {Listing({"scan", "--port-filter", "speed=fast"}), "--port-filter 'speed=fast'"},
        {{"read", "--port", "/dev/tty", "--rate", "1200"}, "--port '/dev/tty'"},
        {{"read", "--port", "/dev///tty", "--rate", "1200"}, "--port '/dev///tty'"},
        {{"read", "--port", slave, "--port", alias, "--rate", "1200"}, "--port '" + alias + "'"},
        {{"read", "--port", doubled + "," + slave, "--rate", "1200"}, "--port '" + slave + "'"},
        {Listing({"read", "--port", "ttyUSB0", "--port", slave, "--rate", "1200"}), "--port '" + slave + "'"},
        {{"read", "--port", slave, "--wait-port", "soon", "--rate", "1200"}, "--wait-port 'soon'"},
    });
    EXPECT_TRUE(module->Heard().empty());
}

// The terminal the program runs in is not a port, whatever name it is given by.
TEST_F(PortSelection, OwnTerminalIsRefused)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    const TTemporaryFolder folder;
    const fs::path errors = folder.Path() / "errors";
    for (const std::string stream : {"<", ">", "2>"}) {
        const std::string redirected = stream == "2>" ? " >/dev/null 2>" : " " + stream;
        const std::string err = stream == "2>" ? "" : " 2>'" + errors.string() + "'";
        // With stderr on the terminal, the message goes there; the exit code tells all the same.
        const std::string command = std::string("'") + MT307C_PATH + "' read --port '" + slave +
                                    "' --rate 1200" + redirected + "'" + slave + "'" + err;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 2) << command;
        if (stream != "2>") {
            std::stringstream text;
            text << std::ifstream(errors).rdbuf();
            EXPECT_EQ(text.str(), "mt307c: --port '" + slave + "': the program's own terminal, not a serial port\n");
        }
    }
    // No frame reached the terminal.
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char byte;
    std::string received;
    while (::read(master, &byte, 1) == 1)
        received += byte;
    EXPECT_EQ(received.find('\xaa'), std::string::npos);
    ::close(master);
}

// --wait-port: a busy port is tried again until its holder lets go, a port not there yet until it
// appears, and a filter until a port matches; past the time, each is port-failed.
TEST_F(PortSelection, WaitPortWaitsForBusyMissingAndUnmatchedPorts)
{
    const auto busy = StartModule(1200, 11);
    auto holder = std::make_unique<THeldPort>(busy->SlavePath());
    ASSERT_TRUE(holder->Held());
    const TTemporaryFolder folder;
    const std::string later = (folder.Path() / "later").string();
    const auto appearing = StartModule(1200, 12);

    TMt307cProcess process({"read", "--port", busy->SlavePath(), "--port", later, "--wait-port", "20", "--rate",
                            "1200", "--json"});
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(busy->Heard().empty());
    holder.reset();
    fs::create_symlink(appearing->SlavePath(), later);
    EXPECT_EQ(process.Finish(), 0) << process.Errors();
    const std::vector<std::string> lines = process.OutputLines();
    ASSERT_EQ(lines.size(), 2u) << process.Output();
    EXPECT_EQ(ParseJsonLine(lines[0])["channel"], 11);
    EXPECT_EQ(ParseJsonLine(lines[1])["channel"], 12);

    // Still busy past the time: port-failed, after about that time.
    const THeldPort stillHeld(busy->SlavePath());
    ASSERT_TRUE(stillHeld.Held());
    AddAdapter("ttyUSB0", "1-1.1", "0403", "A0");
    PutDevice("ttyUSB0", busy->SlavePath());
    for (const std::vector<std::string>& choice : std::vector<std::vector<std::string>>{
             {"--port-filter", "serial=A0"}, {"--port-filter", "serial=none"}}) {
        std::vector<std::string> arguments{"read", "--wait-port", "1", "--rate", "1200", "--json"};
        arguments.insert(arguments.end(), choice.begin(), choice.end());
        const auto start = std::chrono::steady_clock::now();
        const TMt307cRun run = RunMt307c(Listing(arguments));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(run.exitCode, 3) << run.errors;
        ASSERT_EQ(run.lines.size(), 1u) << run.output;
        EXPECT_EQ(ParseJsonLine(run.lines[0])["outcome"], "port-failed");
        EXPECT_GE(took, 1000ms);
        EXPECT_LT(took, 2000ms);
    }
}

// A plan's identity resolves to the one listed port it names, or says it names none or several.
TEST(ResolveIdentity, NoneOneOrSeveralListedPorts)
{
    const TTemporaryFolder devices;
    TCommandLine line;
    line.deviceFolder = devices.Path();
    const auto listed = [](const std::string& name, const std::string& serial, const std::string& location) {
        TPortDescription port;
        port.name = name;
        port.serial = serial;
        port.location = location;
        return port;
    };
    const std::vector<TPortDescription> listing = {listed("ttyUSB0", "A0", "1-1.1:1.0"),
                                                   listed("ttyUSB1", "", "1-1.2:1.0"),
                                                   listed("ttyUSB2", "", "2-1:1.0")};
    struct TCase {
        TIdentityKey key;
        std::string value;
        std::vector<std::string> named;
    };
    const std::vector<TCase> cases = {
        {TIdentityKey::Serial, "A0", {"ttyUSB0"}},
        {TIdentityKey::Serial, "a0", {}},
        {TIdentityKey::Serial, "", {}},  // an adapter without a serial number is not named by none
        {TIdentityKey::Location, "1-1.2:1.0", {"ttyUSB1"}},
        {TIdentityKey::Location, "1-1.*", {"ttyUSB0", "ttyUSB1"}},
        {TIdentityKey::Location, "3-*", {}},
        {TIdentityKey::Port, "ttyUSB2", {"ttyUSB2"}},
        {TIdentityKey::Port, (devices.Path() / "." / "ttyUSB2").string(), {"ttyUSB2"}},  // its device, by path
        {TIdentityKey::Port, "ttyUSB9", {}},
    };
    for (const auto& [key, value, named] : cases) {
        std::vector<std::string> found;
        for (const TPortDescription& port : ResolveIdentity(line, listing, key, value).ports)
            found.push_back(port.name);
        EXPECT_EQ(found, named) << value;
    }
}

}  // namespace
