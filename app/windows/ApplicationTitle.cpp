#include "app/windows/ApplicationTitle.h"

#include <windows.h>

std::wstring ApplicationTitle(const std::wstring& executablePath)
{
    const std::size_t slash = executablePath.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find(L'.'));
    // A first character outside the BMP (a surrogate pair) keeps its case whole.
    const std::size_t first = name.size() > 1 && IS_HIGH_SURROGATE(name[0]) ? 2 : 1;
    if (name.size() > first)
        ::CharLowerBuffW(name.data() + first, static_cast<DWORD>(name.size() - first));
    return name;
}

std::wstring ApplicationTitle()
{
    // Long paths are allowed: grow the buffer until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return ApplicationTitle(path);
        }
        path.resize(path.size() * 2);
    }
}
