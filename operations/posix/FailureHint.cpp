#include "operations/FailureHint.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// The name of group `gid`, or its number when the system has no name for it.
std::string GroupName(gid_t gid)
{
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(gid);
}

// The name of user `uid`, or its number when the system has no name for it.
std::string UserName(uid_t uid)
{
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_name;
    return std::to_string(uid);
}

std::string JoinGroupHint(const std::string& group)
{
    return "Brak uprawnień do portu: dodaj swoje konto do grupy " + group + " (sudo usermod -aG " + group +
           " $USER) i zaloguj się ponownie.";
}

// Joining the device's group helps only when the group may both read and write it; otherwise
// only its owner may open it. A device that cannot be looked at gets the usual serial group.
std::string PermissionHint(const std::string& device)
{
    struct stat status {};
    if (device.empty() || ::stat(device.c_str(), &status) != 0)
        return JoinGroupHint("dialout");
    constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
    if ((status.st_mode & kGroupReadWrite) == kGroupReadWrite)
        return JoinGroupHint(GroupName(status.st_gid));
    return "Brak uprawnień do portu: otworzyć go może tylko jego właściciel (" + UserName(status.st_uid) +
           "); poproś administratora o dostęp.";
}

}  // namespace

std::string PlatformHint(const EComPort& failure)
{
    switch (SystemCodeMeaning(failure)) {
    case TSystemCodeMeaning::DeviceGone: {
        // Only a transfer tells that the device went away; a code of that meaning elsewhere
        // (a speed change during Open) says nothing certain.
        const bool transfer = failure.ErrorNumber() == CE_WriteFailed || failure.ErrorNumber() == CE_ReadFailed;
        return transfer ? kDeviceGoneHint : std::string();
    }
    case TSystemCodeMeaning::NotAnswering:
        return kDeviceGoneHint;
    case TSystemCodeMeaning::NoPermission:
        return PermissionHint(failure.Device());
    case TSystemCodeMeaning::PortBusy:
        return "Port jest zajęty przez inny program (np. program terminalowy, ModemManager "
               "lub brltty): zamknij go i spróbuj ponownie.";
    case TSystemCodeMeaning::NoSuchPort:
        return "Nie ma takiego portu: wybierz z listy port swojego adaptera "
               "(np. „ttyUSB0” lub „ttyACM0”).";
    default:
        return {};
    }
}

// The only adapter without a port Linux lists is one a program claimed through usbfs.
std::string AdapterProblemHint(const TAdapterProblem& /*problem*/)
{
    return "Adapter zajął inny program (zwykle brltty, który przejmuje adaptery CH340 i CP210x): "
           "odinstaluj brltty (sudo apt remove brltty) albo usuń jego regułę udev, a potem podłącz "
           "adapter ponownie.";
}
