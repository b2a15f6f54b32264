#include "fuzz/FuzzLine.h"

#include <cerrno>
#include <cstdlib>
#include <span>
#include <utility>

#include "fuzz/FuzzInput.h"

namespace {

using TFailure = TFuzzLine::TFailure;

// What the real serial layer raises at each step (see serial/), with the errno values that
// the system gives there.
constexpr TFailure kOpenFailures[] = {
    {CE_OpenFailed, ENOENT},       {CE_OpenFailed, EACCES},     {CE_OpenFailed, EBUSY},
    {CE_OpenFailed, ENOTTY},       {CE_OpenFailed, EMFILE},     {CE_SetStateFailed, EIO},
    {CE_SetStateFailed, EINVAL},   {CE_ModemStatFailed, EIO},
    // The driver says no UART is behind the port, or cannot be asked.
    {CE_OpenFailed, ENODEV},       {CE_OpenFailed, EIO},
};
constexpr TFailure kSpeedFailures[] = {{CE_SetStateFailed, EINVAL}, {CE_SetStateFailed, EIO}};
constexpr TFailure kWriteFailures[] = {{CE_WriteFailed, EIO}, {CE_WriteFailed, ENXIO}, {CE_WriteFailed, ENODEV}};
constexpr TFailure kReadFailures[] = {{CE_ReadFailed, EIO}, {CE_ReadFailed, ENXIO}, {CE_ClearComFailed, EIO}};
constexpr TFailure kCloseFailures[] = {{CE_PurgeFailed, EINVAL}, {CE_PurgeFailed, ENOTTY}};

std::span<const TFailure> FailuresOf(TFuzzLine::TCall call)
{
    switch (call) {
    case TFuzzLine::TCall::Open: return kOpenFailures;
    case TFuzzLine::TCall::SetSpeed: return kSpeedFailures;
    case TFuzzLine::TCall::Write: return kWriteFailures;
    case TFuzzLine::TCall::Read: return kReadFailures;
    case TFuzzLine::TCall::Close: return kCloseFailures;
    }
    std::abort();
}

// Longest answer the module gives to one frame: a whole reply and some bytes to spare.
constexpr std::uint8_t kChunkLengthMask = 0x1F;

}  // namespace

void TFuzzLine::ArmFailure(int callNumber, std::uint8_t choice)
{
    armed_ = TArmed{callNumber, choice};
}

std::optional<TFailure> TFuzzLine::FailureNow(TCall call)
{
    if (!armed_)
        return std::nullopt;
    if (armed_->callsLeft-- > 0)
        return std::nullopt;
    const auto failures = FailuresOf(call);
    const TFailure failure = failures[armed_->choice % failures.size()];
    armed_.reset();
    return failure;
}

void TFuzzLine::Fail(TRecord record, TFailure failure)
{
    record.Failure = failure;
    records_.push_back(std::move(record));
    throw EComPort(failure.Number, failure.SystemCode);
}

void TFuzzLine::Open(TBaudRate speed)
{
    const TRecord record{TCall::Open, speed};
    modemStatusFailure_.reset();
    if (const auto failure = FailureNow(TCall::Open)) {
        // The modem status is read last, once the port is open.
        if (failure->Number != CE_ModemStatFailed)
            Fail(record, *failure);
        modemStatusFailure_ = failure;
    }
    open_ = true;
    speed_ = speed;
    queued_.clear();
    if (!modemStatusFailure_)
        records_.push_back(record);
}

void TFuzzLine::ReadModemStatus()
{
    if (const auto failure = std::exchange(modemStatusFailure_, std::nullopt))
        Fail(TRecord{TCall::Open, speed_}, *failure);
}

void TFuzzLine::Close()
{
    const TRecord record{TCall::Close, speed_};
    if (const auto failure = FailureNow(TCall::Close))
        Fail(record, *failure);  // the purge failed before anything was released
    open_ = false;
    queued_.clear();
    records_.push_back(record);
}

void TFuzzLine::SetSpeed(TBaudRate speed)
{
    const TRecord record{TCall::SetSpeed, speed};
    if (const auto failure = FailureNow(TCall::SetSpeed))
        Fail(record, *failure);  // the old speed stays in force
    speed_ = speed;
    records_.push_back(record);
}

void TFuzzLine::Write(const void* buffer, int count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    TRecord record{TCall::Write, speed_, buffer, count,
                   std::vector<std::uint8_t>(bytes, bytes + (count > 0 ? count : 0))};
    if (!open_)
        std::abort();  // the port object called a device it had let go of
    if (const auto failure = FailureNow(TCall::Write))
        Fail(std::move(record), *failure);
    records_.push_back(std::move(record));
    ReceiveChunk();
}

int TFuzzLine::Read(void* buffer, int count)
{
    TRecord record(TCall::Read, speed_, buffer, count);
    if (!open_)
        std::abort();  // the port object called a device it had let go of
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (static_cast<int>(record.Bytes.size()) < count && !queued_.empty()) {
        bytes[record.Bytes.size()] = queued_.front();
        record.Bytes.push_back(queued_.front());
        queued_.pop_front();
    }
    // A device that hangs up, or whose line status cannot be read, fails after what it delivered.
    if (const auto failure = FailureNow(TCall::Read))
        Fail(std::move(record), *failure);
    const int received = static_cast<int>(record.Bytes.size());
    records_.push_back(std::move(record));
    return received;
}

void TFuzzLine::LoseDevice()
{
    open_ = false;
    queued_.clear();
}

void TFuzzLine::ReceiveStray()
{
    ReceiveChunk();
}

void TFuzzLine::ReceiveChunk()
{
    // A length byte, then that many bytes; the end of the input is a module that stays silent.
    const auto chunk = input_.Bytes(input_.Byte() & kChunkLengthMask);
    if (open_)  // a closed port hears nothing
        queued_.insert(queued_.end(), chunk.begin(), chunk.end());
}

void TFuzzLine::Post(std::function<void()>)
{
    std::abort();
}
