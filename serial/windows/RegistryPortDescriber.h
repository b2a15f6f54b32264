#pragma once

#include <string>
#include <vector>

#include "serial/PortDescription.h"
#include "serial/windows/PortDevices.h"

// What `devices` (the device manager) tells of each port: the friendly name as the description,
// the maker, the USB vendor and product ids (four lower-case hex digits, as on Linux) and the
// serial number where the device has one. A port no device names keeps its name alone. Adapters
// without a port are the present USB devices of a known serial chip that the device manager
// flags with a problem.
class TRegistryPortDescriber : public TPortDescriber {
public:
    // `devices` is not owned and is asked again at each Describe.
    explicit TRegistryPortDescriber(TPortDeviceSource& devices) : devices_(devices) {}

    std::vector<TPortDescription> Describe(const std::vector<std::string>& names) override;
    std::vector<TPortDescription> AdaptersWithoutPort() override;

private:
    TPortDeviceSource& devices_;
};
