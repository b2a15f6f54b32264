#include "serial/ComPortPlatform.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "serial/EComPort.h"
#include "serial/SystemCodeMeaning.h"
#include "serial/TComPort.h"
#include "serial/windows/CommApi.h"
#include "serial/windows/CommSettings.h"
#include "serial/windows/ExclusiveDevice.h"
#include "serial/windows/SystemFailure.h"
#include "serial/windows/WideText.h"
#include "serial/TComThread.h"
#include "serial/TComTransferObserver.h"
#include "serial/windows/ComWatchedDevice.h"

namespace {

// How long past the time-outs in force a transfer may run before the port cancels it, and how
// long it then waits for the cancel to take.
constexpr ULONGLONG kTransferGraceMilliseconds = 500;
constexpr DWORD kCancelGraceMilliseconds = 500;

// How long a close waits for the driver to complete the transfers left to it (a driver
// completes what is pending at the handle's clean-up).
constexpr DWORD kLeftTransferMilliseconds = 500;

// What the system uses while one transfer runs: the OVERLAPPED, its completion event and the
// bytes. On the heap, so that a transfer the driver will not give up can be left to it whole;
// the caller's buffer (on the stack, in a scan) is copied from before a write and written only
// once a read is over.
struct TTransferRecord {
    // Never empty, so that a transfer of no bytes still gets a valid buffer.
    TTransferRecord(TComErrorNumber failure, DWORD bytes) : buffer(std::max<DWORD>(bytes, 1))
    {
        overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (overlapped.hEvent == nullptr)
            RaiseSystemFailure(failure, ::GetLastError());
    }
    ~TTransferRecord() { ::CloseHandle(overlapped.hEvent); }
    TTransferRecord(const TTransferRecord&) = delete;
    TTransferRecord& operator=(const TTransferRecord&) = delete;

    OVERLAPPED overlapped{};
    std::vector<std::uint8_t> buffer;
};

// The transfers left to the driver: each is freed once the driver has completed it; one it
// never completes stays with it for good, since it may still be written.
class TLeftTransfers {
public:
    TLeftTransfers() = default;
    TLeftTransfers(const TLeftTransfers&) = delete;
    TLeftTransfers& operator=(const TLeftTransfers&) = delete;
    ~TLeftTransfers()
    {
        for (auto& record : records_)
            record.release();  // leaked on purpose
    }

    void Keep(std::unique_ptr<TTransferRecord> record) { records_.push_back(std::move(record)); }
    bool Empty() const { return records_.empty(); }

    // Frees those the driver has completed, waiting up to `milliseconds` in all for the rest.
    void FreeCompleted(DWORD milliseconds)
    {
        const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
        std::erase_if(records_, [&](const std::unique_ptr<TTransferRecord>& record) {
            const ULONGLONG now = ::GetTickCount64();
            const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
            return ::WaitForSingleObject(record->overlapped.hEvent, left) == WAIT_OBJECT_0;
        });
    }

private:
    std::vector<std::unique_ptr<TTransferRecord>> records_;
};

// The longest a transfer of `count` bytes may take by the time-outs in force
// (multiplier × count + constant), and the grace after it.
DWORD TransferLimit(int multiplier, int constant, DWORD count)
{
    const ULONGLONG limit = static_cast<ULONGLONG>(static_cast<DWORD>(multiplier)) * count +
                            static_cast<DWORD>(constant) + kTransferGraceMilliseconds;
    return static_cast<DWORD>(std::min<ULONGLONG>(limit, INFINITE - 1));
}

// Every transfer goes the same way: start it overlapped, wait for it up to `limit`, and take
// its result. A transfer still running by then (a driver that ignores its time-outs, or holds a
// read after a half-removal) is cancelled and fails with the cancel's code, whatever it ends
// with; one that outlasts the cancel too is left to the driver, record and all, in `left`.
// `start` is the ReadFile or WriteFile call on the record.
template <typename Start>
DWORD RunOverlapped(TCommApi& api, HANDLE device, TComErrorNumber failure, DWORD limit,
                    std::unique_ptr<TTransferRecord>& record, bool& outlived, TLeftTransfers& left, Start&& start)
{
    outlived = false;
    DWORD transferred = 0;
    if (!start(*record)) {
        const DWORD error = api.LastError();
        if (SystemCodeMeaning(static_cast<int>(error), TSystemCodeOrigin::OpenPort) != TSystemCodeMeaning::Pending)
            RaiseSystemFailure(failure, error);
    }
    if (::WaitForSingleObject(record->overlapped.hEvent, limit) != WAIT_OBJECT_0) {
        outlived = true;
        api.CancelIoEx(device, &record->overlapped);
        if (::WaitForSingleObject(record->overlapped.hEvent, kCancelGraceMilliseconds) == WAIT_OBJECT_0)
            api.GetOverlappedResult(device, &record->overlapped, &transferred, FALSE);
        else
            left.Keep(std::move(record));  // whatever the driver writes later lands in memory still ours
        RaiseSystemFailure(failure, ERROR_OPERATION_ABORTED);
    }
    if (!api.GetOverlappedResult(device, &record->overlapped, &transferred, FALSE)) {
        const DWORD error = api.LastError();
        // Wine ends a read at its total time-out this way (and with no bytes) where Windows
        // reports success with what arrived: both are a time-out, not a failure.
        if (SystemCodeMeaning(static_cast<int>(error), TSystemCodeOrigin::OpenPort) != TSystemCodeMeaning::TimedOut)
            RaiseSystemFailure(failure, error);
    }
    return transferred;
}

// Closes `handle` on a thread of its own, which is not waited for: a driver that kept a request
// past a cancel may not return from the close's clean-up either, and what the caller waits for
// next, that request completed, already has a bound. Closed here if no thread can be started.
void CloseOnItsOwnThread(TCommApi& api, HANDLE handle) noexcept
{
    try {
        std::thread([&api, handle] { api.CloseHandle(handle); }).detach();
    } catch (const std::system_error&) {
        api.CloseHandle(handle);
    }
}

}  // namespace

std::string DevicePathForPort(const std::string& port)
{
    // A name already in the device namespace (\\.\COM10, as technicians type for ports above
    // COM9) is a path: prefixing it again would name nothing.
    if (port.rfind("\\\\", 0) == 0)
        return port;
    return "\\\\.\\" + port;
}

struct TComPortPlatform::TState {
    std::string openedPort;      // the name the open device was opened under
    std::string heldByItsDriver;  // a port whose last close left a wait to its driver
    bool transferOutlived = false;  // the last transfer ran past its time-outs and was cut
    TLeftTransfers leftTransfers;
};

// The exclusively opened device, under the name the shared header gives it.
struct TComPortPlatform::TDevice : TExclusiveDevice {
    using TExclusiveDevice::TExclusiveDevice;
};

TComPortPlatform::TComPortPlatform(TComPort& port) : port_(port), state_(std::make_unique<TState>()) {}

TComPortPlatform::~TComPortPlatform() = default;

bool TComPortPlatform::DeviceIsGone(const EComPort& failure)
{
    return CommDeviceIsGone(device_->Api(), device_->Handle(), static_cast<DWORD>(failure.SystemCode()));
}

bool TComPortPlatform::TransferOutlivedItsTimeouts() const
{
    return state_->transferOutlived;
}

void TComPortPlatform::OpenDevice()
{
    const std::string& port = port_.Port();
    state_->transferOutlived = false;
    state_->leftTransfers.FreeCompleted(0);
    try {
        device_ = std::make_unique<TDevice>(CommApi(), Widen(DevicePathForPort(port)));
    } catch (const EComPort& failure) {
        // Refused as busy right after a close that left a wait to the driver: most likely that
        // driver still holds the port.
        if (port == state_->heldByItsDriver && static_cast<DWORD>(failure.SystemCode()) == ERROR_ACCESS_DENIED)
            throw failure.AsHeldByItsDriver();
        throw;
    }
    state_->openedPort = port;
    if (port == state_->heldByItsDriver)
        state_->heldByItsDriver.clear();
}

void TComPortPlatform::PrepareDevice()
{
    const TComBuffer& queues = port_.Settings().Buffer;
    if (!device_->Api().SetupComm(device_->Handle(), static_cast<DWORD>(queues.InputSize),
                                  static_cast<DWORD>(queues.OutputSize)))
        RaiseSystemFailure(CE_SetupComFailed, device_->Api().LastError());
}

void TComPortPlatform::SetLine(std::uint32_t bitsPerSecond)
{
    DCB dcb = BuildDcb(port_.Settings(), bitsPerSecond);
    if (!device_->Api().SetCommState(device_->Handle(), &dcb))
        RaiseSystemFailure(CE_SetStateFailed, device_->Api().LastError());
}

void TComPortPlatform::SetDeviceTimeouts()
{
    COMMTIMEOUTS timeouts = BuildCommTimeouts(port_.Settings().Timeouts);
    if (!device_->Api().SetCommTimeouts(device_->Handle(), &timeouts))
        RaiseSystemFailure(CE_SetTimeoutsFailed, device_->Api().LastError());
}

std::unique_ptr<TComThread> TComPortPlatform::StartEventThread()
{
    const TComWatchedDevice watched{device_->Api(), device_->Handle(), port_.Settings().Events};
    return std::make_unique<TComThread>(watched, port_, port_.syncTarget_);
}

void TComPortPlatform::ReadModemLines()
{
    // Once each for CTS, DSR and carrier detect.
    for (int line = 0; line < 3; ++line) {
        DWORD status = 0;
        if (!device_->Api().GetCommModemStatus(device_->Handle(), &status))
            RaiseSystemFailure(CE_ModemStatFailed, device_->Api().LastError());
    }
}

void TComPortPlatform::PurgeDevice()
{
    if (!device_->Api().PurgeComm(device_->Handle(), PURGE_TXABORT | PURGE_RXABORT))
        RaiseSystemFailure(CE_PurgeFailed, device_->Api().LastError());
}

// The purge of Close would fail on a device that is gone; nothing waits for unsent output.
void TComPortPlatform::DropUnsentOutput() noexcept {}

void TComPortPlatform::CloseDevice() noexcept
{
    const bool waitLeft = device_ && port_.thread_ && port_.thread_->LeftAWaitToTheDriver();
    if (waitLeft)
        state_->heldByItsDriver = state_->openedPort;
    if (device_ && (waitLeft || !state_->leftTransfers.Empty()))
        CloseOnItsOwnThread(device_->Api(), device_->Release());
    device_.reset();
    state_->leftTransfers.FreeCompleted(kLeftTransferMilliseconds);
}

int TComPortPlatform::Send(const void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    const TComTimeouts& timeouts = port_.Settings().Timeouts;
    // The bytes go from a copy of the record's, which a write left to the driver still reads.
    auto record = std::make_unique<TTransferRecord>(CE_WriteFailed, size);
    std::copy_n(static_cast<const std::uint8_t*>(buffer), size, record->buffer.begin());
    return static_cast<int>(RunOverlapped(api, handle, CE_WriteFailed,
                                          TransferLimit(timeouts.WriteTotalMultiplier, timeouts.WriteTotalConstant, size),
                                          record, state_->transferOutlived, state_->leftTransfers,
                                          [&](TTransferRecord& transfer) {
                                              return api.WriteFile(handle, transfer.buffer.data(), size, nullptr,
                                                                   &transfer.overlapped);
                                          }));
}

int TComPortPlatform::Receive(void* buffer, int count)
{
    TCommApi& api = device_->Api();
    const HANDLE handle = device_->Handle();
    const DWORD size = count > 0 ? static_cast<DWORD>(count) : 0;
    const TComTimeouts& timeouts = port_.Settings().Timeouts;
    auto record = std::make_unique<TTransferRecord>(CE_ReadFailed, size);
    const DWORD received = std::min(
        size, RunOverlapped(api, handle, CE_ReadFailed,
                            TransferLimit(timeouts.ReadTotalMultiplier, timeouts.ReadTotalConstant, size), record,
                            state_->transferOutlived, state_->leftTransfers, [&](TTransferRecord& transfer) {
                                return api.ReadFile(handle, transfer.buffer.data(), size, nullptr,
                                                    &transfer.overlapped);
                            }));
    std::copy_n(record->buffer.begin(), received, static_cast<std::uint8_t*>(buffer));
    // The device hands the whole transfer over as one chunk.
    if (port_.observer_ != nullptr && received > 0)
        port_.observer_->Received(static_cast<const std::uint8_t*>(buffer), static_cast<int>(received));
    return static_cast<int>(received);
}

int TComPortPlatform::InputQueueLength()
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!device_->Api().ClearCommError(device_->Handle(), &errors, &status))
        RaiseSystemFailure(CE_ClearComFailed, device_->Api().LastError());
    return static_cast<int>(status.cbInQue);
}

// The same call as the queue's length: ClearCommError reports and clears the line errors.
void TComPortPlatform::QueryLineStatus()
{
    InputQueueLength();
}
