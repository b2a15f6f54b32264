#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/BaudRate.h"
#include "serial/ComSettings.h"

class TComSyncTarget;
class TComTransferObserver;
class TComThread;
class TComPortPlatform;

// One serial port. Not thread-safe: every call runs on the one thread that owns the port (the
// window's user-interface thread; in mt307c, the worker thread of that port, each port having
// an object of its own). Every failure raises EComPort. While open, an event thread watches the
// device and hands what it sees to the owning thread (through the sync target), where received
// data is read and discarded; the event thread itself never calls the port.
// A transfer (Write, Read, the idle drain, a new BaudRate) that fails because the device is
// gone closes the port before it raises, so the next Open reaches the device afresh; so does
// the event thread's report of a hang-up while idle, which raises nothing.
class TComPort {
public:
    TComPort();
    ~TComPort();  // closes the port; never throws
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    bool Connected() const;

    const std::string& Port() const { return port_; }
    // Same text (case counts): nothing. Otherwise stored, and an open port is reopened on it.
    void SetPort(const std::string& port);

    TBaudRate BaudRate() const { return baudRate_; }
    // Same value: nothing. Otherwise stored, and applied at once on an open port.
    void SetBaudRate(TBaudRate rate);

    // The stored settings, the form's values by default. Not all of them reach the system: see
    // serial/ComSettings.h for what each platform applies.
    const TComSettings& Settings() const { return settings_; }

    // No-op when open. The modem lines are read at Open and at each line event, until that read
    // has failed three times with the same code; then not again until the next Open.
    void Open();
    void Close();  // no-op when closed

    // Sends `count` bytes; returns when handed to the device or at the write time-out.
    int Write(const void* buffer, int count);
    // Receives up to `count` bytes from buffer[0] on; ends when `count` bytes arrived or at the
    // read time-out: ReadTotalMultiplier ms a byte asked plus ReadTotalConstant ms after the
    // start, 1000 ms by the stored values (SetTimeouts changes them). Bytes past those received
    // are untouched.
    int Read(void* buffer, int count);

    // Where the event thread's hand-offs go. Not owned; may be null (then hand-offs wait
    // until Close serves them). Set it before Open.
    void SetSyncTarget(TComSyncTarget* target) { syncTarget_ = target; }

    // Runs on the owning thread for each handed-over event. For evRxChar: the idle
    // drain, which reads what is waiting and discards it. For evHangUp: the port lets go of the
    // device at once, without raising (nothing was asked of it), so that the kernel can give
    // the device back under its name and the next Open reaches it. On Windows a drain or status
    // query that finds the device gone lets go of it the same way; other failures raise.
    void HandleEvents(TComEvents events);

    // For tests and diagnostics: whether the event thread is alive.
    bool EventThreadRunning() const;

    // Called by each operation before its first frame. When the event thread no longer watches
    // the open port (a driver whose waits kept failing), nothing drains the input between
    // operations: throw away what waits in the input queue now, as the idle drain would have.
    // Otherwise (closed, or watched) nothing. Raises what the drain raises.
    void DiscardStaleInput();

    // The time-outs of the next Read and Write, so that a caller that knows how long an answer
    // takes need not wait out the stored 1000 ms. Applied at once on an open port (a refusal
    // raises error 8 and keeps the new values for the next Open), otherwise at the next Open.
    void SetTimeouts(const TComTimeouts& timeouts);
    // Who sees every byte sent, every chunk received, each read time-out and each speed handed
    // to the device. Not owned; may be null. Set it before Open.
    void SetTransferObserver(TComTransferObserver* observer) { observer_ = observer; }

private:
    // The system calls are the platform's (serial/ComPortPlatform.h), which reads the stored
    // values below.
    friend class TComPortPlatform;

    void ApplyBaudRate();  // the stored speed handed to the line, then told to the observer
    int ReceiveWithLineStatus(void* buffer, int count);  // the read, then the line status
    // The modem lines read, until the read has failed three times with the same code since Open.
    void ReadModemLines();
    void DrainInput();  // reads what is waiting and throws it away
    void ReleaseDevice() noexcept;  // stops the event thread, then gives the device up
    void LetGoOfLostDevice() noexcept;  // ReleaseDevice for a device that is gone
    // Runs one transfer on the open port (a write, a read, the idle drain, a new setting).
    // When it fails because the device is gone, the port lets go of the device before the
    // failure goes on, so that the next Open opens it afresh; a port left open on a dead
    // device would fail every later transfer. Any other failure leaves the port as it was.
    template <typename Transfer>
    auto RunTransfer(Transfer&& transfer) -> decltype(transfer());

    std::string port_ = "COM1";
    TBaudRate baudRate_ = br9600;
    TComSettings settings_;
    std::unique_ptr<TComPortPlatform> platform_;  // holds the device exactly while the port is open
    TComSyncTarget* syncTarget_ = nullptr;
    TComTransferObserver* observer_ = nullptr;
    std::unique_ptr<TComThread> thread_;
    bool releasing_ = false;  // ReleaseDevice is under way (it may serve a last drain)
    static constexpr int kModemStatusFailuresToGiveUp = 3;
    struct TModemStatusFailures {
        int systemCode = 0;
        int count = 0;  // since Open; a failure with another code starts again at one
    } modemStatusFailures_;
};

// The device path of a port name. POSIX: "/..." as it stands, COMn is /dev/ttyS<n-1> (any
// letter case, n >= 1), anything else is a device under /dev. Windows: "\\.\" + the name, unless
// it starts with "\\" already.
std::string DevicePathForPort(const std::string& port);
