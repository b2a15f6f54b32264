/*
 * Describes serial ports from the text files and links of sysfs, then renders a description as
 * JSON or as one readable line. DescribePorts takes the names from ListPorts and, for each,
 * follows links for the driver and the by-id name and climbs the device's folders for the USB
 * details. A fact that cannot be read stays an empty string, which the JSON shows as null and the
 * readable line leaves out.
 */
#include "cli/PortDescription.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "cli/JsonText.h"
#include "serial/posix/SysfsPortSource.h"
#include "serial/TComPort.h"

namespace fs = std::filesystem;

namespace {

// A missing or unreadable file gives an empty string, because getline then adds nothing to the
// line.
std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Only the last part of the target is kept: a link to ../../bus/usb-serial/drivers/ftdi_sio gives
// ftdi_sio. A path that is not a link gives an empty string.
std::string LinkTargetName(const fs::path& link)
{
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// The USB device above the tty: the first folder up from its device that has a vendor id
// (a usb-serial port sits below its interface, a CDC ACM tty on it).
void AddUsbDetails(const fs::path& entry, TPortDescription& port)
{
    std::error_code ec;
    // The links are resolved first, so that parent_path climbs the real device tree and not the
    // folders the link was reached through. An entry without a device keeps its USB fields empty.
    fs::path folder = fs::canonical(entry / "device", ec);
    if (ec)
        return;
    // Up to sysfs's devices folder, not beyond it.
    for (; folder.has_relative_path() && folder.filename() != "devices"; folder = folder.parent_path()) {
        // The climb ends at the nearest match, since a hub further up has an idVendor of its own.
        if (fs::exists(folder / "idVendor", ec)) {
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
    // The error_code forms keep a missing folder from throwing: the loop does not run and the port
    // simply has no by-id link.
    for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (LinkTargetName(it->path()) == name)
            links.push_back(it->path().string());
    }
    if (links.empty())
        return {};
    return *std::min_element(links.begin(), links.end());  // the same one every time
}

std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up could be negative and pass for control characters;
        // as it is they go through unchanged, so UTF-8 text stays readable. An escape byte, 0x1b,
        // comes out as the four characters \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string JsonOrNull(const std::string& text)
{
    return text.empty() ? "null" : JsonString(text);
}

void AddField(std::string& line, const char* key, const std::string& value)
{
    if (value.empty())
        return;
    const std::string shown = Printable(value);
    line += std::string("  ") + key + "=";
    line += shown.find(' ') == std::string::npos ? shown : "\"" + shown + "\"";
}

}  // namespace

std::vector<TPortDescription> DescribePorts(const fs::path& ttyRoot, const fs::path& byIdFolder)
{
    TSysfsPortSource source(ttyRoot);
    std::vector<TPortDescription> ports;
    for (const std::string& name : ListPorts(source)) {
        TPortDescription port;
        port.name = name;
        port.device = DevicePathForPort(name);
        port.driver = LinkTargetName(ttyRoot / name / "device" / "driver");
        AddUsbDetails(ttyRoot / name, port);
        port.byId = ByIdLink(byIdFolder, name);
        ports.push_back(std::move(port));
    }
    return ports;
}

std::string PortDescriptionJson(const TPortDescription& port)
{
    return "{\"port\":" + JsonString(port.name) + ",\"device\":" + JsonString(port.device) +
           ",\"driver\":" + JsonOrNull(port.driver) + ",\"vendor_id\":" + JsonOrNull(port.vendorId) +
           ",\"product_id\":" + JsonOrNull(port.productId) + ",\"manufacturer\":" + JsonOrNull(port.manufacturer) +
           ",\"product\":" + JsonOrNull(port.product) + ",\"serial\":" + JsonOrNull(port.serial) +
           ",\"by_id\":" + JsonOrNull(port.byId) + "}";
}

std::string PortDescriptionLine(const TPortDescription& port)
{
    std::string line = Printable(port.name) + "  " + Printable(port.device);
    AddField(line, "driver", port.driver);
    // The vendor id is tested here because the joined text holds a colon even when both ids are
    // empty, and AddField would print it.
    if (!port.vendorId.empty())
        AddField(line, "usb", port.vendorId + ":" + port.productId);
    AddField(line, "manufacturer", port.manufacturer);
    AddField(line, "product", port.product);
    AddField(line, "serial", port.serial);
    AddField(line, "by-id", port.byId);
    return line;
}
