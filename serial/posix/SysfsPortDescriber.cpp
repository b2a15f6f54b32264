#include "serial/posix/SysfsPortDescriber.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>

#include "serial/TComPort.h"

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

std::string LinkTargetName(const fs::path& link)
{
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// "FT232R USB UART (FTDI)": what a user recognises the adapter by.
std::string ProductAndMaker(const TPortDescription& port)
{
    if (port.product.empty() || port.manufacturer.empty())
        return port.product + port.manufacturer;
    return port.product + " (" + port.manufacturer + ")";
}

// "1-1.2:1.0", and "1-1.2:1.0.1" for the second port of a multi-port interface; empty when
// `interfaceFolder` is not a USB interface's.
std::string InterfaceLocation(const fs::path& interfaceFolder, const std::string& portNumber)
{
    const std::string name = interfaceFolder.filename().string();
    if (name.find(':') == std::string::npos)
        return {};
    return portNumber.empty() || portNumber == "0" ? name : name + "." + portNumber;
}

// The USB device above the tty: the first folder up from its device that has a vendor id
// (a usb-serial port sits below its interface, a CDC ACM tty on it).
void AddUsbDetails(const fs::path& entry, TPortDescription& port)
{
    std::error_code ec;
    fs::path folder = fs::canonical(entry / "device", ec);
    if (ec)
        return;
    const std::string portNumber = FirstLine(folder / "port_number");
    fs::path below;  // the folder passed last on the way up: the USB interface, once at the device
    // Up to sysfs's devices folder, not beyond it.
    for (; folder.has_relative_path() && folder.filename() != "devices"; below = folder, folder = folder.parent_path()) {
        if (fs::exists(folder / "idVendor", ec)) {
            port.location = InterfaceLocation(below, portNumber);
            port.vendorId = FirstLine(folder / "idVendor");
            port.productId = FirstLine(folder / "idProduct");
            port.manufacturer = FirstLine(folder / "manufacturer");
            port.product = FirstLine(folder / "product");
            port.serial = FirstLine(folder / "serial");
            return;
        }
    }
}

std::string ByIdLink(const fs::path& byIdFolder, const std::string& name)
{
    std::vector<std::string> links;
    std::error_code ec;
    for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (LinkTargetName(it->path()) == name)
            links.push_back(it->path().string());
    }
    if (links.empty())
        return {};
    return *std::min_element(links.begin(), links.end());  // the same one every time
}

bool IsKernelName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

TSysfsPortDescriber::TSysfsPortDescriber(fs::path ttyRoot, fs::path byIdFolder)
    : ttyRoot_(std::move(ttyRoot)), byIdFolder_(std::move(byIdFolder))
{
}

std::vector<TPortDescription> TSysfsPortDescriber::Describe(const std::vector<std::string>& names)
{
    std::vector<TPortDescription> ports;
    for (const std::string& name : names) {
        TPortDescription port;
        port.name = name;
        port.device = DevicePathForPort(name);
        // A path (a pseudo-terminal, a by-id link) has no entry of its own there.
        if (IsKernelName(name)) {
            port.driver = LinkTargetName(ttyRoot_ / name / "device" / "driver");
            AddUsbDetails(ttyRoot_ / name, port);
            port.byId = ByIdLink(byIdFolder_, name);
            port.description = ProductAndMaker(port);
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

std::unique_ptr<TPortDescriber> MachinePortDescriber()
{
    return std::make_unique<TSysfsPortDescriber>();
}
