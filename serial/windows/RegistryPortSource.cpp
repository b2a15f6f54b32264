#include "serial/windows/RegistryPortSource.h"

#include <string_view>

#include "serial/windows/WideText.h"

TRegistryPortSource::TRegistryPortSource(std::wstring key) : key_(std::move(key)) {}

TRegistryPortSource::~TRegistryPortSource()
{
    Close();
}

bool TRegistryPortSource::Open()
{
    Close();
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    opened_ = key;
    return true;
}

TPortValueStatus TRegistryPortSource::GetValue(std::size_t index, TPortValue& value)
{
    if (opened_ == nullptr || index > MAXDWORD)
        return TPortValueStatus::Error;
    // The limits in characters, as the listing has them in bytes for single-byte names, so that
    // every name it takes fits here too.
    wchar_t name[kPortValueNameChars];
    wchar_t data[kPortValueDataBytes];
    DWORD nameChars = kPortValueNameChars;
    DWORD dataBytes = sizeof data;
    const LSTATUS status = ::RegEnumValueW(opened_, static_cast<DWORD>(index), name, &nameChars, nullptr, nullptr,
                                           reinterpret_cast<BYTE*>(data), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS)
        return TPortValueStatus::NoMoreItems;
    if (status != ERROR_SUCCESS)
        return TPortValueStatus::Error;
    value.Name = Narrow(std::wstring_view(name, nameChars));
    // The whole data, its terminating NUL included (the listing drops the last character); an odd
    // last byte is no character and is left out.
    value.Data = Narrow(std::wstring_view(data, dataBytes / sizeof(wchar_t)));
    return TPortValueStatus::Success;
}

void TRegistryPortSource::Close()
{
    if (opened_ != nullptr) {
        ::RegCloseKey(opened_);
        opened_ = nullptr;
    }
}
