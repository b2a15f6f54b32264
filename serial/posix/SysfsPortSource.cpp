#include "serial/posix/SysfsPortSource.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// An 8250-style port reports its UART kind in `type`; 0 means nothing answers at that address.
bool ReportsNoUart(const fs::path& entry) {
    std::ifstream type(entry / "type");
    int kind = -1;
    return type >> kind && kind == 0;
}

// Virtual consoles and pseudo-terminals have no `device`; a device without a driver is not usable.
bool IsSerialDevice(const fs::path& entry) {
    return Exists(entry / "device" / "driver") && !ReportsNoUart(entry);
}

}  // namespace

TSysfsPortSource::TSysfsPortSource(fs::path root) : root_(std::move(root)) {}

bool TSysfsPortSource::Open() {
    ports_.clear();
    readingFailed_ = false;
    std::error_code ec;
    fs::directory_iterator it(root_, ec);
    if (ec)
        return false;
    for (const fs::directory_iterator end; it != end;) {
        if (IsSerialDevice(it->path()))
            ports_.push_back(it->path().filename().string());
        it.increment(ec);
        if (ec) {
            readingFailed_ = true;
            break;
        }
    }
    return true;
}

TPortValueStatus TSysfsPortSource::GetValue(std::size_t index, TPortValue& value) {
    if (index >= ports_.size())
        return readingFailed_ ? TPortValueStatus::Error : TPortValueStatus::NoMoreItems;
    value.Name = ports_[index];
    value.Data = ports_[index] + '\0';
    return TPortValueStatus::Success;
}

void TSysfsPortSource::Close() {
    ports_.clear();
    readingFailed_ = false;
}
