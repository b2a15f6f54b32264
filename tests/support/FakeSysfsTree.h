#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryFolder.h"

// A small copy of the kernel's /sys layout in a temporary folder: class/tty entries are links
// into devices/, each tty's `device` links to its device, which links to its driver; a USB
// device folder above holds the ids and strings the adapter reports; bus/usb/devices links to
// USB devices and their interfaces by name, as the kernel's does. Plus an empty by-id folder.
class TFakeSysfsTree {
public:
    TFakeSysfsTree()
    {
        std::filesystem::create_directories(TtyRoot());
        std::filesystem::create_directories(ById());
        std::filesystem::create_directories(UsbRoot());
    }

    std::filesystem::path TtyRoot() const { return base() / "class/tty"; }
    std::filesystem::path ById() const { return base() / "by-id"; }
    std::filesystem::path UsbRoot() const { return base() / "bus/usb/devices"; }

    // A tty whose device `deviceFolder` (relative to devices/) is bound to `driver`.
    std::filesystem::path AddTty(const std::string& name, const std::filesystem::path& deviceFolder,
                                 const std::string& driver)
    {
        namespace fs = std::filesystem;
        const fs::path device = base() / "devices" / deviceFolder;
        const fs::path tty = device / "tty" / name;
        fs::create_directories(tty);
        fs::create_directories(base() / "bus/drivers" / driver);
        fs::create_directory_symlink(base() / "bus/drivers" / driver, device / "driver");
        fs::create_directory_symlink(device, tty / "device");
        fs::create_directory_symlink(tty, TtyRoot() / name);
        return tty;
    }

    // The USB device at `folder` (relative to devices/) as its descriptors tell; an empty serial
    // number is none.
    void AddUsbDevice(const std::filesystem::path& folder, const std::string& vendor, const std::string& product,
                      const std::string& maker, const std::string& name, const std::string& serial)
    {
        const std::filesystem::path usb = base() / "devices" / folder;
        std::filesystem::create_directories(usb);
        Write(usb / "idVendor", vendor);
        Write(usb / "idProduct", product);
        Write(usb / "manufacturer", maker);
        Write(usb / "product", name);
        if (!serial.empty())
            Write(usb / "serial", serial);
    }

    // Interface `name` ("1-2:1.0") of the USB device at `folder` (relative to devices/), bound to
    // `driver` (none when empty), both listed in bus/usb/devices.
    void AddUsbInterface(const std::filesystem::path& folder, const std::string& name, const std::string& driver)
    {
        namespace fs = std::filesystem;
        const fs::path device = base() / "devices" / folder;
        const fs::path interface = device / name;
        fs::create_directories(interface);
        if (!driver.empty()) {
            fs::create_directories(base() / "bus/drivers" / driver);
            fs::create_directory_symlink(base() / "bus/drivers" / driver, interface / "driver");
        }
        if (!fs::exists(UsbRoot() / folder.filename()))
            fs::create_directory_symlink(device, UsbRoot() / folder.filename());
        fs::create_directory_symlink(interface, UsbRoot() / name);
    }

    // A USB serial adapter as the usb-serial drivers show one: the tty below the interface.
    void AddUsbAdapter(const std::string& tty, const std::string& bus, const std::string& maker,
                       const std::string& product)
    {
        AddUsbDevice("pci0/usb1/" + bus, "0403", "6001", maker, product, "");
        AddTty(tty, "pci0/usb1/" + bus + "/" + bus + ":1.0/" + tty, "ftdi_sio");
    }

    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path) << text << '\n';
    }

private:
    const std::filesystem::path& base() const { return folder_.Path(); }

    TTemporaryFolder folder_;
};
