#include "serial/posix/SysfsPortSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// A small copy of /sys layout: class/tty entries are links into devices/, each tty's `device`
// links to its parent device, which has a `driver` link when a driver is bound.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Root());
        fs::create_directories(base_ / "bus/drivers/serial8250");
        fs::create_directories(base_ / "bus/drivers/ftdi_sio");
    }

    fs::path Root() const { return base_ / "class/tty"; }

    // A tty whose parent device `parent` has the driver `driver` ("" = none bound).
    fs::path AddTty(const std::string& name, const std::string& parent, const std::string& driver) {
        const fs::path device = base_ / "devices" / parent;
        const fs::path tty = device / "tty" / name;
        fs::create_directories(tty);
        if (!driver.empty() && !fs::exists(device / "driver", ec_))
            fs::create_directory_symlink(base_ / "bus/drivers" / driver, device / "driver");
        fs::create_directory_symlink(device, tty / "device");
        fs::create_directory_symlink(tty, Root() / name);
        return tty;
    }
    void AddVirtualTty(const std::string& name) { fs::create_directories(Root() / name); }
    static void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    TTemporaryFolder folder_;
    const fs::path base_ = folder_.Path();
    std::error_code ec_;
};

TEST_F(FakeSysfs, ListsTheKernelNamesOfRealSerialDevices) {
    WriteFile(AddTty("ttyS0", "pnp0/00:05", "serial8250") / "type", "4\n");
    WriteFile(AddTty("ttyS1", "platform/serial8250", "serial8250") / "type", "0\n");
    WriteFile(AddTty("ttyS2", "platform/serial8250", "serial8250") / "type", "0\n");
    AddTty("ttyUSB0", "usb1/1-1:1.0", "ftdi_sio");
    AddTty("ttyACM0", "usb1/1-2:1.0", "");  // no driver bound
    AddVirtualTty("tty0");
    AddVirtualTty("console");
    AddVirtualTty("ptmx");
    // A device link that leads nowhere: the device has gone.
    fs::create_directories(Root() / "ttyUSB1");
    fs::create_directory_symlink(base_ / "devices/gone", Root() / "ttyUSB1" / "device");

    TSysfsPortSource source(Root());
    EXPECT_THAT(ListPorts(source), ElementsAre("ttyS0", "ttyUSB0"));
}

TEST_F(FakeSysfs, ValueDataIsTheNameWithItsNul) {
    AddTty("ttyUSB0", "usb1/1-1:1.0", "ftdi_sio");
    TSysfsPortSource source(Root());
    ASSERT_TRUE(source.Open());
    TPortValue value;
    ASSERT_EQ(source.GetValue(0, value), TPortValueStatus::Success);
    EXPECT_EQ(value.Name, "ttyUSB0");
    EXPECT_EQ(value.Data, std::string("ttyUSB0\0", 8));
    EXPECT_EQ(source.GetValue(1, value), TPortValueStatus::NoMoreItems);
    source.Close();
}

TEST_F(FakeSysfs, TypeThatCannotBeReadKeepsThePort) {
    WriteFile(AddTty("ttyS0", "pnp0/00:05", "serial8250") / "type", "unknown\n");
    const fs::path unreadable = AddTty("ttyS1", "pnp0/00:06", "serial8250") / "type";
    fs::create_directory(unreadable);  // reading a folder fails
    TSysfsPortSource source(Root());
    EXPECT_THAT(ListPorts(source), ElementsAre("ttyS0", "ttyS1"));
}

TEST_F(FakeSysfs, RootThatIsMissingOrNotAFolderFailsToOpen) {
    TSysfsPortSource missing(base_ / "no-such-folder");
    EXPECT_FALSE(missing.Open());
    WriteFile(base_ / "plain-file", "");
    TSysfsPortSource file(base_ / "plain-file");
    EXPECT_FALSE(file.Open());
    EXPECT_TRUE(ListPorts(missing).empty());
}

TEST_F(FakeSysfs, EmptyRootListsNothing) {
    TSysfsPortSource source(Root());
    EXPECT_TRUE(source.Open());
    TPortValue value;
    EXPECT_EQ(source.GetValue(0, value), TPortValueStatus::NoMoreItems);
    source.Close();
}

}  // namespace
