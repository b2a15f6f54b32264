#pragma once

#include <string>

// The operations speak UTF-8; the window's controls take UTF-16.
std::wstring Utf16FromUtf8(const std::string& text);
std::string Utf8FromUtf16(const std::wstring& text);
