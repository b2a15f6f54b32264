#pragma once

#include <windows.h>

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

// Where a standard stream's UTF-8 goes on Windows. A console shows UTF-16 whatever its code
// page, so text for it goes through WriteConsoleW; a pipe or a file gets the UTF-8 bytes.
using TConsoleWrite = std::function<bool(std::wstring_view text)>;
using TByteWrite = std::function<bool(std::string_view bytes)>;

// A stream buffer that hands its UTF-8 on in whole characters: a character split across two
// writes (a line written in parts) is held back until it is complete, so the console never
// shows half of "ę" as two wrong signs.
class TUtf8StreamBuf : public std::streambuf {
public:
    // Text for a console: converted to UTF-16 for `console`.
    static TUtf8StreamBuf ForConsole(TConsoleWrite console);
    // Bytes as they are, for a pipe or a file.
    static TUtf8StreamBuf ForBytes(TByteWrite bytes);
    // The standard handle `which` (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE), a console or not.
    static TUtf8StreamBuf ForStandardHandle(DWORD which);

    ~TUtf8StreamBuf() override;
    TUtf8StreamBuf(TUtf8StreamBuf&&) noexcept;
    TUtf8StreamBuf& operator=(TUtf8StreamBuf&&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    TUtf8StreamBuf(TConsoleWrite console, TByteWrite bytes);
    void HandOn(bool all);  // what is whole of pending_; all: the rest as well

    TConsoleWrite console_;
    TByteWrite bytes_;
    std::string pending_;
};
