#include "cli/windows/Utf8Output.h"

#include "serial/windows/WideText.h"

namespace {

// How many bytes at the end of `text` begin a character that is not complete yet.
std::size_t IncompleteTail(std::string_view text)
{
    // A character is at most four bytes: look at the last three for its first byte.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: its first byte is further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool WriteWholly(HANDLE handle, std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool WriteConsoleWholly(HANDLE handle, std::wstring_view text)
{
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

TUtf8StreamBuf::TUtf8StreamBuf(TConsoleWrite console, TByteWrite bytes)
    : console_(std::move(console)), bytes_(std::move(bytes))
{
}

TUtf8StreamBuf::TUtf8StreamBuf(TUtf8StreamBuf&& other) noexcept
    : std::streambuf(), console_(std::move(other.console_)), bytes_(std::move(other.bytes_)),
      pending_(std::move(other.pending_))
{
    other.console_ = nullptr;
    other.bytes_ = nullptr;
}

TUtf8StreamBuf TUtf8StreamBuf::ForConsole(TConsoleWrite console)
{
    return TUtf8StreamBuf(std::move(console), nullptr);
}

TUtf8StreamBuf TUtf8StreamBuf::ForBytes(TByteWrite bytes)
{
    return TUtf8StreamBuf(nullptr, std::move(bytes));
}

TUtf8StreamBuf TUtf8StreamBuf::ForStandardHandle(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode))
        return ForConsole([handle](std::wstring_view text) { return WriteConsoleWholly(handle, text); });
    return ForBytes([handle](std::string_view bytes) { return WriteWholly(handle, bytes); });
}

TUtf8StreamBuf::~TUtf8StreamBuf()
{
    HandOn(/*all=*/true);
}

void TUtf8StreamBuf::HandOn(bool all)
{
    const std::size_t whole = pending_.size() - (all ? 0 : IncompleteTail(pending_));
    if (whole == 0)
        return;
    const std::string_view text(pending_.data(), whole);
    if (console_)
        console_(Widen(text));
    else if (bytes_)
        bytes_(text);
    pending_.erase(0, whole);
}

TUtf8StreamBuf::int_type TUtf8StreamBuf::overflow(int_type c)
{
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        pending_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

std::streamsize TUtf8StreamBuf::xsputn(const char* text, std::streamsize count)
{
    pending_.append(text, static_cast<std::size_t>(count));
    // A line is handed on as soon as it is whole; the rest waits for the next flush.
    if (pending_.find('\n') != std::string::npos)
        HandOn(/*all=*/false);
    return count;
}

int TUtf8StreamBuf::sync()
{
    HandOn(/*all=*/false);
    return 0;
}
