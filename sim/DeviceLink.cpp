#include "sim/DeviceLink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

bool IsSymbolicLinkOrMissing(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISLNK(info.st_mode);
}

}  // namespace

TDeviceLink::TDeviceLink(std::string path) : path_(std::move(path))
{
    if (!IsSymbolicLinkOrMissing(path_))
        throw std::system_error(EEXIST, std::generic_category(), path_ + " exists and is not a symbolic link");
}

TDeviceLink::~TDeviceLink()
{
    Remove();
}

void TDeviceLink::PointAt(const std::string& target)
{
    if (!IsSymbolicLinkOrMissing(path_))
        throw std::system_error(EEXIST, std::generic_category(), path_ + " exists and is not a symbolic link");
    const std::string temporary =
        path_ + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++temporaryCount_);
    ::unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink " + temporary);
    if (rename(temporary.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "rename " + temporary + " to " + path_);
    }
}

void TDeviceLink::Remove() noexcept
{
    if (IsSymbolicLinkOrMissing(path_))
        ::unlink(path_.c_str());
}
