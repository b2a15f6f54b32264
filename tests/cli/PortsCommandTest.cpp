// `mt307c ports` over a small fake sysfs tree and by-id folder: nothing real is read or opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/Mt307cProcess.h"
#include "tests/cli/SimulatedModules.h"
#include "tests/support/FakeSysfsTree.h"

namespace fs = std::filesystem;

namespace {

// Each test lays out ttys and USB devices in a fake tree, runs the program with both of its lookup
// folders pointed there, and compares the printed lines with what was laid out. The fixture owns
// the tree, so no test sees another's ports. A tty and its USB device are added by separate calls
// and meet only through their paths: the tty's device folder has to lie below the device's folder.
// Whatever a run should find must be in place before Ports() is called, while two calls in one
// test list the same tree as JSON and as text.
class PortsCommand : public ::testing::Test {
protected:
    fs::path TtyRoot() const { return tree_.TtyRoot(); }
    fs::path ById() const { return tree_.ById(); }
    fs::path AddTty(const std::string& name, const fs::path& deviceFolder, const std::string& driver)
    {
        return tree_.AddTty(name, deviceFolder, driver);
    }
    static void Write(const fs::path& path, const std::string& text) { TFakeSysfsTree::Write(path, text); }
    void AddUsbDevice(const fs::path& folder, const std::string& vendor, const std::string& product,
                      const std::string& maker, const std::string& name, const std::string& serial)
    {
        tree_.AddUsbDevice(folder, vendor, product, maker, name, serial);
    }

    TMt307cRun Ports(bool json)
    {
        std::vector<std::string> arguments{"ports", "--sysfs-root", TtyRoot().string(), "--by-id-dir",
                                           ById().string()};
        if (json)
            arguments.push_back("--json");
        return RunMt307c(arguments);
    }

    TFakeSysfsTree tree_;
};

// The ttys are created as S0, S1, USB0, ACM0 and expected back as ttyACM0, ttyS0, ttyUSB0, so the
// order of creation must not show in the output.
TEST_F(PortsCommand, TellsDriverUsbDetailsAndTheStableLinkInTheWindowsOrder)
{
    Write(AddTty("ttyS0", "pnp0/00:05", "serial8250") / "type", "4");
    Write(AddTty("ttyS1", "platform/serial8250", "serial8250") / "type", "0");  // no UART: left out
    AddUsbDevice("pci0/usb1/1-1", "0403", "6001", "FTDI", "FT232R USB UART", "A50285BI");
    AddTty("ttyUSB0", "pci0/usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio");
    // The empty serial has to come out as null in the JSON, not as an empty string.
    AddUsbDevice("pci0/usb1/1-2", "2341", "0043", "Arduino (www.arduino.cc)", "Uno", "");
    AddTty("ttyACM0", "pci0/usb1/1-2/1-2:1.0", "cdc_acm");
    // The end of the link's target is what names the tty; the by_id expected below is the path of
    // the link itself, not of what it points to.
    fs::create_symlink("../../ttyUSB0", ById() / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    fs::create_symlink("../../ttyACM0", ById() / "usb-Arduino__www.arduino.cc__Uno-if00");

    const TMt307cRun run = Ports(/*json=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Stops here on a wrong count, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(run.lines.size(), 3u) << run.output;
    const auto acm = ParseJsonLine(run.lines[0]);
    const auto s0 = ParseJsonLine(run.lines[1]);
    const auto usb = ParseJsonLine(run.lines[2]);
    EXPECT_EQ(acm["port"], "ttyACM0");
    EXPECT_EQ(acm["driver"], "cdc_acm");
    EXPECT_EQ(acm["vendor_id"], "2341");
    EXPECT_EQ(acm["manufacturer"], "Arduino (www.arduino.cc)");
    EXPECT_TRUE(acm["serial"].is_null());
    EXPECT_EQ(acm["by_id"], (ById() / "usb-Arduino__www.arduino.cc__Uno-if00").string());
    // The description is the product with the maker in brackets after it; brackets already in the
    // maker's name stay, hence the nested pair.
    EXPECT_EQ(acm["description"], "Uno (Arduino (www.arduino.cc))");

    EXPECT_EQ(s0["port"], "ttyS0");
    EXPECT_EQ(s0["device"], "/dev/ttyS0");
    EXPECT_EQ(s0["driver"], "serial8250");
    EXPECT_TRUE(s0["vendor_id"].is_null());
    EXPECT_TRUE(s0["by_id"].is_null());
    EXPECT_TRUE(s0["description"].is_null());

    EXPECT_EQ(usb["device"], "/dev/ttyUSB0");
    EXPECT_EQ(usb["driver"], "ftdi_sio");
    EXPECT_EQ(usb["vendor_id"], "0403");
    EXPECT_EQ(usb["product_id"], "6001");
    EXPECT_EQ(usb["product"], "FT232R USB UART");
    EXPECT_EQ(usb["serial"], "A50285BI");
    EXPECT_EQ(usb["by_id"], (ById() / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string());
    EXPECT_EQ(usb["description"], "FT232R USB UART (FTDI)");

    // In text, a detail the port lacks is left out with its label: ttyS0, null in four JSON fields
    // or more, shows just its driver.
    const TMt307cRun text = Ports(/*json=*/false);
    ASSERT_EQ(text.lines.size(), 3u);
    EXPECT_EQ(text.lines[1], "ttyS0  /dev/ttyS0  driver=serial8250");
    // Fields are two spaces apart, so a value with spaces in it, such as this product, is quoted,
    // while FTDI is not. The by-id path depends on where the tree lies and is put in at run time.
    EXPECT_EQ(text.lines[2], "ttyUSB0  /dev/ttyUSB0  driver=ftdi_sio  usb=0403:6001  manufacturer=FTDI"
                             "  product=\"FT232R USB UART\"  serial=A50285BI  by-id=" +
                                 (ById() / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string() +
                                 "  location=1-1:1.0");
}

// Where an adapter is plugged in: its USB interface, and the port of a multi-port one; a port
// off the USB tree has none.
TEST_F(PortsCommand, LocationIsTheUsbInterfaceAndItsPort)
{
    Write(AddTty("ttyS0", "pnp0/00:05", "serial8250") / "type", "4");
    // This device sits one level below 1-1, yet its location is the innermost interface folder
    // alone, 1-1.2:1.0, without the folders above it.
    AddUsbDevice("pci0/usb1/1-1/1-1.2", "0403", "6001", "FTDI", "FT232R USB UART", "");
    AddTty("ttyUSB0", "pci0/usb1/1-1/1-1.2/1-1.2:1.0/ttyUSB0", "ftdi_sio");
    AddUsbDevice("pci0/usb1/1-1/1-1.3", "0403", "6011", "FTDI", "Quad RS232", "");
    // Port 2 is skipped on purpose: port 3 becomes ttyUSB4 (1 + 3) and must end in .3, which
    // counting the ttys found would get wrong. All three share the interface 1-1.3:1.0, and port 0
    // adds no suffix to it.
    for (const char* port : {"0", "1", "3"}) {
        const std::string tty = std::string("ttyUSB") + std::to_string(1 + std::stoi(port));
        AddTty(tty, "pci0/usb1/1-1/1-1.3/1-1.3:1.0/" + tty, "ftdi_sio");
        Write(TtyRoot() / tty / "device" / "port_number", port);
    }
    AddUsbDevice("pci0/usb2/2-4", "2341", "0043", "Arduino", "Uno", "");
    // Here the tty's device folder is the interface folder itself; for the ttyUSB ports it is a
    // folder below the interface. Both must give the interface as location.
    AddTty("ttyACM0", "pci0/usb2/2-4/2-4:1.0", "cdc_acm");

    const TMt307cRun run = Ports(/*json=*/true);
    ASSERT_EQ(run.lines.size(), 6u) << run.output << run.errors;
    const std::vector<std::pair<std::string, nlohmann::json>> expected = {
        {"ttyACM0", "2-4:1.0"},      {"ttyS0", nullptr},          {"ttyUSB0", "1-1.2:1.0"},
        {"ttyUSB1", "1-1.3:1.0"},    {"ttyUSB2", "1-1.3:1.0.1"},  {"ttyUSB4", "1-1.3:1.0.3"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto json = ParseJsonLine(run.lines[i]);
        EXPECT_EQ(json["port"], expected[i].first);
        EXPECT_EQ(json["location"], expected[i].second) << run.lines[i];
    }
}

// Names from outside reach the terminal escaped in every text line: outcome lines, the trace,
// usage errors; the JSON keeps them as they are.
TEST_F(PortsCommand, OutsideTextIsEscapedInTextLines)
{
    // The bytes c2 9b are U+009B, a one-character start of a terminal control sequence, and e2 80
    // ae are U+202E, which turns the text direction. The literal is split after \x9b because the
    // hex escape would otherwise swallow the digits 31.
    AddUsbDevice("usb1/1-1", "0403", "6001", "FTDI\xc2\x9b" "31m", "\xe2\x80\xaeP", "S");
    AddTty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio");
    const TMt307cRun text = Ports(/*json=*/false);
    ASSERT_EQ(text.lines.size(), 1u);
    EXPECT_NE(text.lines[0].find("manufacturer=FTDI\\u009b31m  product=\\u202eP"), std::string::npos) << text.lines[0];

    // Holds an escape sequence, a bell and a line break; printed raw, the break would make
    // "forged: ok" look like a line of the program's own.
    const std::string evil = "/dev/\x1b[31mno-such\a\nforged: ok";
    const std::string shown = "/dev/\\x1b[31mno-such\\x07\\x0aforged: ok";
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"read", "--port", evil, "--rate", "1200"},
             {"read", "--port", evil, "--rate", "1200", "--trace"},
             {"read", "--port", evil + "," + evil, "--rate", "1200"}}) {
        const TMt307cRun run = RunMt307c(arguments);
        EXPECT_EQ(run.output.find_first_of("\x1b\x07"), std::string::npos) << run.output;
        EXPECT_EQ(run.errors.find_first_of("\x1b\x07"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(shown), std::string::npos) << run.errors;
        // Line breaks are legitimate in the errors, so they can't be searched for like the other
        // two characters. Instead the text after each one is compared; at the very end that text
        // is empty, which compare() accepts.
        for (std::size_t at = 0; (at = run.errors.find('\n', at)) != std::string::npos; ++at)
            EXPECT_NE(run.errors.compare(at + 1, 7, "forged:"), 0) << run.errors;
    }
    const TMt307cRun json = RunMt307c({"read", "--port", evil, "--rate", "1200", "--json"});
    ASSERT_EQ(json.lines.size(), 1u);
    EXPECT_EQ(ParseJsonLine(json.lines[0])["port"], evil);
}

// A device names itself: what it says must not reach the terminal as control sequences.
TEST_F(PortsCommand, ShowsADevicesControlCharactersEscaped)
{
    // ESC ] 2 ; text BEL is the sequence that sets a terminal's window title.
    AddUsbDevice("usb1/1-1", "0403", "6001", "Evil\x1b]2;owned\x07", "P", "S");
    AddTty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio");

    const TMt307cRun text = Ports(/*json=*/false);
    ASSERT_EQ(text.lines.size(), 1u);
    EXPECT_EQ(text.output.find('\x1b'), std::string::npos);
    EXPECT_NE(text.lines[0].find("manufacturer=Evil\\x1b]2;owned\\x07"), std::string::npos) << text.lines[0];

    const TMt307cRun json = Ports(/*json=*/true);
    ASSERT_EQ(json.lines.size(), 1u);
    EXPECT_EQ(ParseJsonLine(json.lines[0])["manufacturer"], "Evil\x1b]2;owned\x07");
}

// Whatever bytes a device's strings hold, each JSON line is valid UTF-8: a byte that is not
// UTF-8 becomes U+FFFD, the UTF-8 around it stays.
TEST_F(PortsCommand, JsonLineIsUtf8WhateverTheDeviceSays)
{
    // Stray bytes sit beside valid two-byte letters, alone in a string, and between ASCII letters.
    // "B" is a literal of its own because it is a hex digit and would join \x80.
    AddUsbDevice("usb1/1-1", "0403", "6001", "Z\xffty \xc5\xbc\xc3\xb3\xc5\x82w", "\xff\xfe", "A\x80" "B");
    AddTty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", "ftdi_sio");

    const TMt307cRun run = Ports(/*json=*/true);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const auto json = ParseJsonLine(run.lines[0]);  // throws on bytes that are not UTF-8
    EXPECT_EQ(json["manufacturer"], "Z\xef\xbf\xbdty \xc5\xbc\xc3\xb3\xc5\x82w");
    // One replacement for each bad byte: ff fe gives two U+FFFD, not one for the pair.
    EXPECT_EQ(json["product"], "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(json["serial"], "A\xef\xbf\xbd" "B");
}

// An empty list is a success, and no "nothing found" text goes to the output, so a reader counting
// lines gets zero.
TEST_F(PortsCommand, NoPortsPrintsNothingAndSucceeds)
{
    const TMt307cRun run = Ports(/*json=*/false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
}

}  // namespace
