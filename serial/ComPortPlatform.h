#pragma once

#include <cstdint>
#include <memory>

class EComPort;
class TComPort;
class TComThread;

// The platform's part of one TComPort: its open device and the system calls on it, kept out of
// the public header as Qt keeps QSerialPortPrivate. Declared once, defined by each platform in
// its folder (ComPortPlatform.cpp; the rules that follow from a system code in
// SystemCodeMeaning.cpp); the fuzz build links fuzz/FuzzComPort.cpp in place of POSIX's
// ComPortPlatform.cpp, as a third platform. The rules over these calls (their order,
// the checks, the release of a lost device) are the port's, in serial/TComPort.cpp. Each call
// that fails raises EComPort with its number and the system's code.
class TComPortPlatform {
public:
    // The platform reads the port's name, settings, rate, sync target and observer from `port`.
    explicit TComPortPlatform(TComPort& port);
    ~TComPortPlatform();  // gives the device up
    TComPortPlatform(const TComPortPlatform&) = delete;
    TComPortPlatform& operator=(const TComPortPlatform&) = delete;

    bool HasDevice() const { return device_ != nullptr; }

    // Open's steps, in the order the port takes them. The port's device opened for this program
    // alone (error 1); what the device needs before its line (Windows: the queue sizes, error 9;
    // POSIX: a check of what is behind the port, then DTR and RTS lowered); the whole line at a
    // speed (error 7); the time-outs (error 8; POSIX keeps them itself and calls nothing); the
    // event thread started on the device; the modem lines read (error 11), on an open port.
    void OpenDevice();
    void PrepareDevice();
    void SetLine(std::uint32_t bitsPerSecond);
    void SetDeviceTimeouts();
    std::unique_ptr<TComThread> StartEventThread();
    void ReadModemLines();

    // Close's purge of both queues (error 5).
    void PurgeDevice();
    // Before letting go of a device that is gone: POSIX throws its unsent output away, so that
    // close() does not wait for it; elsewhere nothing.
    void DropUnsentOutput() noexcept;
    // Gives the device up; nothing when there is none. The event thread must be stopped first.
    void CloseDevice() noexcept;

    // The transfers, ending at the stored time-outs (error 2, error 3); a receive tells the
    // observer of each chunk it takes. Both return the bytes moved.
    int Send(const void* buffer, int count);
    int Receive(void* buffer, int count);
    // The bytes waiting in the input queue (error 10).
    int InputQueueLength();
    // The line status, which clears the device's line errors (error 10). POSIX keeps no line
    // errors to clear, and asks the input queue instead, so that a dead device shows here too.
    void QueryLineStatus();

    // Whether a failure on the open port says the device is gone (unplugged, or the other end
    // hung up): POSIX by the code (serial/SystemCodeMeaning.h); Windows asks the device itself.
    bool DeviceIsGone(const EComPort& failure);
    // Whether the transfer that just failed was cut short by the port because the driver let
    // it run past the time-outs in force (Windows; never on POSIX, which keeps its own): the
    // port then lets go of the device even when it still answers.
    bool TransferOutlivedItsTimeouts() const;
    // The system code of an invalid argument.
    static int InvalidArgumentCode();
    // Whether a drain or status query of a handed-over event that finds the device gone raises
    // after letting go of it (POSIX), or lets go without a message (Windows).
    static bool IdleLossRaises();

    // Where tests of one platform reach the seams that play its hardware; declared in that
    // platform's own headers.
    friend struct TComPortPlatformAccess;

private:
    static TComPortPlatform& Of(TComPort& port);  // for the tests' access

    struct TDevice;  // the platform's open device
    struct TState;   // the platform's own state, beyond the device; lives as long as the port

    TComPort& port_;
    std::unique_ptr<TDevice> device_;
    std::unique_ptr<TState> state_;
};
