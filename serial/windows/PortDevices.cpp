#include "serial/windows/PortDevices.h"

#include <windows.h>

#include <initguid.h>

#include <cfgmgr32.h>
#include <devguid.h>
#include <setupapi.h>

#include "serial/windows/WideText.h"

namespace {

std::string RegistryProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE*>(text),
                                             sizeof text - sizeof(wchar_t), nullptr))
        return {};
    // REG_MULTI_SZ (the hardware ids): the first string of the list is the most specific.
    return Narrow(text);
}

std::string InstanceId(HDEVINFO set, SP_DEVINFO_DATA& device)
{
    wchar_t text[512] = {};
    if (!::SetupDiGetDeviceInstanceIdW(set, &device, text, static_cast<DWORD>(std::size(text) - 1), nullptr))
        return {};
    return Narrow(text);
}

std::string PortName(HDEVINFO set, SP_DEVINFO_DATA& device)
{
    const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE)
        return {};
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    const LSTATUS status =
        ::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? Narrow(text) : std::string();
}

// The first of the node's location paths (a REG_MULTI_SZ: its first string); empty for none.
std::string FirstLocationPath(HDEVINFO set, SP_DEVINFO_DATA& device)
{
    return RegistryProperty(set, device, SPDRP_LOCATION_PATHS);
}

// A port function of a multi-port or composite adapter has no location of its own: its USB
// device node, one up, has.
std::string ParentLocationPath(const SP_DEVINFO_DATA& device)
{
    DEVINST parent = 0;
    if (::CM_Get_Parent(&parent, device.DevInst, 0) != CR_SUCCESS)
        return {};
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (::CM_Get_Device_IDW(parent, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return {};
    const HDEVINFO set = ::SetupDiCreateDeviceInfoList(nullptr, nullptr);
    if (set == INVALID_HANDLE_VALUE)
        return {};
    SP_DEVINFO_DATA node{};
    node.cbSize = sizeof node;
    std::string location;
    if (::SetupDiOpenDeviceInfoW(set, id, nullptr, 0, &node))
        location = FirstLocationPath(set, node);
    ::SetupDiDestroyDeviceInfoList(set);
    return location;
}

}  // namespace

std::vector<TPortDevice> TSetupApiPortDevices::Devices()
{
    std::vector<TPortDevice> devices;
    const HDEVINFO set = ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return devices;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        TPortDevice found;
        found.portName = PortName(set, device);
        if (found.portName.empty())
            continue;  // a printer port or a modem without a COM name
        found.friendlyName = RegistryProperty(set, device, SPDRP_FRIENDLYNAME);
        found.manufacturer = RegistryProperty(set, device, SPDRP_MFG);
        found.hardwareId = RegistryProperty(set, device, SPDRP_HARDWAREID);
        found.instanceId = InstanceId(set, device);
        found.location = FirstLocationPath(set, device);
        if (found.location.empty())
            found.location = ParentLocationPath(device);
        devices.push_back(std::move(found));
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return devices;
}
