#pragma once

#include <string>
#include <string_view>

// Our texts are UTF-8; the Windows functions we call take and give UTF-16.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);
