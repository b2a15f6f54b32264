#include "serial/windows/RegistryPortDescriber.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "serial/PortListing.h"
#include "serial/TComPort.h"

namespace {

// The four hex digits after `key` ("VID_") in a hardware id, in lower case; empty when absent.
std::string IdAfter(const std::string& hardwareId, const std::string& key)
{
    const std::size_t at = hardwareId.find(key);
    if (at == std::string::npos || hardwareId.size() < at + key.size() + 4)
        return {};
    std::string id = hardwareId.substr(at + key.size(), 4);
    if (!std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return {};
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return id;
}

// A USB device with a serial number has it as the last part of its instance id; without one,
// Windows makes that part up from where it is plugged in, with '&' in it.
std::string SerialOf(const std::string& instanceId)
{
    if (!instanceId.starts_with("USB\\"))
        return {};
    const std::size_t slash = instanceId.rfind('\\');
    const std::string last = instanceId.substr(slash + 1);
    return last.find('&') == std::string::npos ? last : std::string();
}

// The system's device manager, owned with the describer over it.
class TMachinePortDescriber : public TPortDescriber {
public:
    std::vector<TPortDescription> Describe(const std::vector<std::string>& names) override
    {
        return describer_.Describe(names);
    }

private:
    TSetupApiPortDevices devices_;
    TRegistryPortDescriber describer_{devices_};
};

}  // namespace

std::vector<TPortDescription> TRegistryPortDescriber::Describe(const std::vector<std::string>& names)
{
    const std::vector<TPortDevice> known = devices_.Devices();
    std::vector<TPortDescription> ports;
    for (const std::string& name : names) {
        TPortDescription port;
        port.name = name;
        port.device = DevicePathForPort(name);
        const auto device = std::find_if(known.begin(), known.end(), [&name](const TPortDevice& candidate) {
            return PortNamesSameDevice(candidate.portName, name);
        });
        if (device != known.end()) {
            port.description = device->friendlyName;
            port.manufacturer = device->manufacturer;
            port.vendorId = IdAfter(device->hardwareId, "VID_");
            port.productId = IdAfter(device->hardwareId, "PID_");
            port.serial = SerialOf(device->instanceId);
            port.location = device->location;
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

std::unique_ptr<TPortDescriber> MachinePortDescriber()
{
    return std::make_unique<TMachinePortDescriber>();
}
