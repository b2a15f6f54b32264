#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "protocol/BaudRate.h"
#include "serial/EComPort.h"
#include "serial/TComSyncTarget.h"

class TFuzzInput;

// The device and the module behind the fuzz build's port object, the real one over the device
// calls of FuzzComPort.cpp. The module answers each frame with bytes from the fuzz input; any
// one device call can be made to fail the way the system calls below the real port fail; every
// call that reaches the device is recorded, so that the harness can check what the operations
// did with the port. Whether a failure leaves the port open is the port object's own rule.
//
// The port object reaches it through its sync target pointer: no global state is needed, and
// since the event thread of the fuzz port watches nothing, nothing is ever posted to it.
class TFuzzLine : public TComSyncTarget {
public:
    enum class TCall { Open, SetSpeed, Write, Read, Close };

    struct TFailure {
        TComErrorNumber Number;
        int SystemCode;  // as EComPort reports it: -1 for "Port Not Open"
    };

    struct TRecord {
        TRecord(TCall call, TBaudRate speed, const void* buffer = nullptr, int count = 0,
                std::vector<std::uint8_t> bytes = {})
            : Call(call), Speed(speed), Buffer(buffer), Count(count), Bytes(std::move(bytes))
        {
        }

        TCall Call;
        TBaudRate Speed;                  // in force during the call; Open, SetSpeed: the one asked for
        const void* Buffer;               // Write, Read
        int Count;                        // Write, Read
        std::vector<std::uint8_t> Bytes;  // Write: what was handed over; Read: what was delivered
        std::optional<TFailure> Failure;  // what this call raised
    };

    explicit TFuzzLine(TFuzzInput& input) : input_(input) {}

    // The `callNumber`-th device call from now (0: the next one) fails; `choice` picks one of
    // the failures that the real layer raises for that kind of call.
    void ArmFailure(int callNumber, std::uint8_t choice);
    void Disarm() { armed_.reset(); }

    bool IsOpen() const { return open_; }
    TBaudRate Speed() const { return speed_; }

    // The port object's device steps; each raises EComPort like the system calls below the
    // real one. An Open whose modem status read fails leaves the line open and raises at
    // ReadModemStatus, the last step of the port's Open.
    void Open(TBaudRate speed);
    void ReadModemStatus();
    void Close();  // the closing purge
    void SetSpeed(TBaudRate speed);
    void Write(const void* buffer, int count);  // the module queues its answer to the frame
    int Read(void* buffer, int count);          // what is queued, up to `count`; the rest stays
    int Waiting() const { return static_cast<int>(queued_.size()); }
    void LoseDevice();                          // the port let go of the device: the line is closed
    void ReceiveStray();  // bytes from the input that arrive just before the next operation

    const std::vector<TRecord>& Records() const { return records_; }

    void Post(std::function<void()> call) override;  // aborts: the fuzz port has no event thread

private:
    struct TArmed {
        int callsLeft;
        std::uint8_t choice;
    };

    // The failure for this call, if it is the armed one.
    std::optional<TFailure> FailureNow(TCall call);
    void ReceiveChunk();
    [[noreturn]] void Fail(TRecord record, TFailure failure);

    TFuzzInput& input_;
    std::optional<TArmed> armed_;
    std::optional<TFailure> modemStatusFailure_;  // of the Open under way
    bool open_ = false;
    TBaudRate speed_ = brCustom;
    std::deque<std::uint8_t> queued_;  // received, not yet read
    std::vector<TRecord> records_;
};
