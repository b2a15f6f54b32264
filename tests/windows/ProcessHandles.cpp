#include "tests/windows/ProcessHandles.h"

#include <windows.h>
#include <winternl.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
constexpr ULONG kLargestTable = 64u << 20;

// The extended handle table (class 64): unlike the plain one, whose process ids are 16 bits
// wide, it carries whole process ids. Not in every toolchain's headers, so laid out here.
constexpr ULONG kSystemExtendedHandleInformation = 64;

struct THandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG grantedAccess;
    USHORT creatorBackTraceIndex;
    USHORT objectTypeIndex;
    ULONG attributes;
    ULONG reserved;
};

struct THandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    THandleEntry entries[1];
};

using TQuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
using TQueryObject = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

// An ntdll function not in the import library of every toolchain; null when ntdll lacks it.
template <typename Function>
Function NtdllFunction(const char* name)
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(ntdll, name))) : nullptr;
}

// Calls `each` with every entry of this process in the system handle table; false when the
// table cannot be read.
template <typename Each>
bool ForEachOwnHandle(Each each)
{
    static const auto query = NtdllFunction<TQuerySystemInformation>("NtQuerySystemInformation");
    if (!query)
        return false;
    // The table covers every process and grows between calls: retry with more room while the
    // answer is that it did not fit.
    std::vector<unsigned char> table(256u << 10);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status =
            query(kSystemExtendedHandleInformation, table.data(), static_cast<ULONG>(table.size()), &needed);
        if (status == kInfoLengthMismatch && table.size() < kLargestTable) {
            table.resize(table.size() * 2);
            continue;
        }
        if (status < 0)
            return false;
        break;
    }
    const auto* info = reinterpret_cast<const THandleTable*>(table.data());
    const std::size_t room = (table.size() - offsetof(THandleTable, entries)) / sizeof(THandleEntry);
    const std::size_t entries = info->count < room ? info->count : room;
    const ULONG_PTR self = ::GetCurrentProcessId();
    for (std::size_t i = 0; i < entries; ++i)
        if (info->entries[i].processId == self)
            each(info->entries[i]);
    return true;
}

// NtQueryObject's classes for an object's name and its type's name.
constexpr ULONG kObjectNameInformation = 1;
constexpr ULONG kObjectTypeInformation = 2;

// What NtQueryObject tells of `handle` in `infoClass`, "?" when it tells nothing. (On Windows a
// name query can block on a pipe's handle; this runs under Wine.)
std::string ObjectText(HANDLE handle, ULONG infoClass)
{
    // OBJECT_TYPE_INFORMATION and OBJECT_NAME_INFORMATION both begin with a UNICODE_STRING.
    std::vector<unsigned char> room(4096);
    ULONG needed = 0;
    static const auto query = NtdllFunction<TQueryObject>("NtQueryObject");
    if (!query || query(handle, infoClass, room.data(), static_cast<ULONG>(room.size()), &needed) < 0)
        return "?";
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(room.data());
    std::string narrow;
    for (USHORT i = 0; i < text->Length / sizeof(WCHAR); ++i)
        narrow += text->Buffer[i] < 0x80 && text->Buffer[i] > 0x20 ? static_cast<char>(text->Buffer[i]) : '_';
    return narrow;
}

}  // namespace

std::size_t OpenHandleCount()
{
    std::size_t count = 0;
    return ForEachOwnHandle([&](const THandleEntry&) { ++count; }) ? count : 0;
}

std::vector<std::string> OpenHandleList()
{
    std::vector<std::string> list;
    ForEachOwnHandle([&](const THandleEntry& entry) {
        const HANDLE handle = reinterpret_cast<HANDLE>(entry.handle);
        list.push_back(std::to_string(entry.handle) + ':' + ObjectText(handle, kObjectTypeInformation) + ':' +
                       ObjectText(handle, kObjectNameInformation));
    });
    return list;
}

std::size_t ThreadCount()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD self = ::GetCurrentProcessId();
    std::size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self)
            ++count;
        entry.dwSize = sizeof entry;
    }
    ::CloseHandle(snapshot);
    return count;
}

void EndThreadsTogether()
{
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&go] {
            while (!go)
                std::this_thread::yield();
        });
    go = true;
    for (auto& thread : threads)
        thread.join();
}

void MakeTheRuntimesLastingHandles()
{
    try {
        throw std::runtime_error("the first throw");
    } catch (const std::runtime_error&) {
    }
    // Nothing tells when the lock is first contended: until the count moves, or a second.
    const std::size_t before = OpenHandleCount();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (OpenHandleCount() == before && std::chrono::steady_clock::now() < end)
        EndThreadsTogether();
}
