/*
 * Keeps a disk file open for appending and turns every failed system call into an EJournalFile
 * that carries the error number. The constructor reads the last byte once, so that a caller can
 * learn through EndsInsideALine whether the earlier contents stop without a newline. Append and
 * Flush are separate steps: Append does not flush by itself.
 */
#include "cli/Platform.h"

#include <windows.h>

namespace {

[[noreturn]] void Fail(const std::string& what, DWORD error)
{
    throw EJournalFile(what + " (Error: " + std::to_string(error) + ")");
}

class TWindowsJournalFile : public TJournalFile {
public:
    explicit TWindowsJournalFile(const std::filesystem::path& path)
    {
        // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file.
        handle_ = ::CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            Fail("cannot open it for appending", ::GetLastError());
        // A throw from the constructor skips the destructor, so each failure from here on closes
        // the handle itself.
        if (::GetFileType(handle_) != FILE_TYPE_DISK) {
            ::CloseHandle(handle_);
            Fail("cannot append to it", ERROR_INVALID_PARAMETER);
        }
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(handle_, &size)) {
            // Saved first, because CloseHandle may replace the thread's last error.
            const DWORD error = ::GetLastError();
            ::CloseHandle(handle_);
            Fail("cannot read its size", error);
        }
        if (size.QuadPart > 0) {
            OVERLAPPED at{};
            // The 64-bit offset of the last byte goes in as two halves: a size of 4294967299 gives
            // last = 4294967298, so Offset is 2 and OffsetHigh is 1.
            const ULONGLONG last = static_cast<ULONGLONG>(size.QuadPart - 1);
            at.Offset = static_cast<DWORD>(last);
            at.OffsetHigh = static_cast<DWORD>(last >> 32);
            char byte = '\n';
            DWORD read = 0;
            if (!::ReadFile(handle_, &byte, 1, &read, &at) || read != 1) {
                const DWORD error = ::GetLastError();
                ::CloseHandle(handle_);
                Fail("cannot read its end", error);
            }
            endsInsideALine_ = byte != '\n';
        }
    }
    ~TWindowsJournalFile() override { ::CloseHandle(handle_); }
    TWindowsJournalFile(const TWindowsJournalFile&) = delete;
    TWindowsJournalFile& operator=(const TWindowsJournalFile&) = delete;

    bool EndsInsideALine() const override { return endsInsideALine_; }

    void Append(const std::string& bytes) override
    {
        DWORD written = 0;
        if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            Fail("cannot write to it", ::GetLastError());
        // WriteFile can succeed with fewer bytes than asked; that counts as a failure, though the
        // part written stays in the file.
        if (written != bytes.size())
            Fail("cannot write to it", ERROR_DISK_FULL);
    }

    void Flush() override
    {
        if (!::FlushFileBuffers(handle_))
            Fail("cannot flush it", ::GetLastError());
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    // What opening found; later appends leave it alone, and an empty file keeps false.
    bool endsInsideALine_ = false;
};

}  // namespace

std::unique_ptr<TJournalFile> OpenJournalFile(const std::filesystem::path& path)
{
    return std::make_unique<TWindowsJournalFile>(path);
}
