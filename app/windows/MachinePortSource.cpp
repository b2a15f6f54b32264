// Until the serial layer's registry source is in, a reading of the same key of our own; this
// file is the one place that names the source.
#include "app/windows/MachinePortSource.h"

#include <windows.h>

namespace {

class TSerialCommSource : public TPortSource {
public:
    bool Open() override
    {
        return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ,
                               &key_) == ERROR_SUCCESS;
    }

    TPortValueStatus GetValue(std::size_t index, TPortValue& value) override
    {
        char name[kPortValueNameChars];
        BYTE data[kPortValueDataBytes];
        DWORD nameChars = sizeof name;
        DWORD dataBytes = sizeof data;
        const LONG result = ::RegEnumValueA(key_, static_cast<DWORD>(index), name, &nameChars,
                                            nullptr, nullptr, data, &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS)
            return TPortValueStatus::NoMoreItems;
        if (result != ERROR_SUCCESS)
            return TPortValueStatus::Error;
        value.Name.assign(name, nameChars);
        value.Data.assign(reinterpret_cast<const char*>(data), dataBytes);
        return TPortValueStatus::Success;
    }

    void Close() override { ::RegCloseKey(key_); }

private:
    HKEY key_ = nullptr;
};

}  // namespace

std::unique_ptr<TPortSource> MachinePortSource()
{
    return std::make_unique<TSerialCommSource>();
}
