#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A simulated MT-307c on the master side of a pseudo-terminal. The tool opens DevicePath()
// as its port. The module runs on a thread of its own from Start() to Stop()/destruction.
class TSimulatedModule {
public:
    using Bytes = std::vector<std::uint8_t>;

    enum class Fault {
        None,
        Silent,          // hears every frame, answers nothing
        ShortReply,      // answers only the first `shortLength` bytes
        LateReply,       // answers after `lateDelay`
        ExtraBytes,      // appends `extraBytes` after each answer
        WrongAck,        // acknowledges writes with "NO\r\n" (and does not apply them)
        WrongRateAck,    // applies channel and paired rate, answers the serial rate "NO\r\n" and keeps it
        GarbageWhileIdle,  // sends `garbageBytes` random bytes every `garbageInterval`
        HangUpOnFrame,   // closes the master when the next frame is heard (the tty hangs up)
    };

    struct Config {
        std::uint32_t frequency = 433000000;  // channel 39
        std::uint32_t pairedRate = 9600;
        std::uint32_t serialRate = 1200;
        bool emulateWireTime = false;  // pace each byte by 10 bit times at the line speed
        bool requireMatchingSpeed = true;  // answer only when the tool's line speed equals serialRate
        std::string linkPath;  // when set, a symbolic link to the slave, kept across Reopen()
    };

    struct HeardFrame {
        Bytes bytes;
        std::uint32_t lineSpeed;  // bit/s the tool's side had set when the frame was complete
        bool accepted = true;     // the line speed matched the module's rate (or needed not)
    };

    explicit TSimulatedModule(Config config);
    ~TSimulatedModule();
    TSimulatedModule(const TSimulatedModule&) = delete;
    TSimulatedModule& operator=(const TSimulatedModule&) = delete;

    // Path for the tool: linkPath when set, else the slave device (/dev/pts/N).
    std::string DevicePath() const;
    std::string SlavePath() const;

    void Start();
    void Stop();

    // Module state (thread-safe).
    std::uint32_t Frequency() const;
    std::uint32_t PairedRate() const;
    std::uint32_t SerialRate() const;
    void SetFrequency(std::uint32_t hz);
    void SetSerialRate(std::uint32_t bps);

    // Faults and knobs (thread-safe, take effect for the next frame).
    void SetFault(Fault fault);
    void SetShortLength(int bytes);
    void SetLateDelay(std::chrono::milliseconds delay);
    void SetExtraBytes(Bytes bytes);
    void SetGarbage(int bytesPerBurst, std::chrono::milliseconds interval);

    // Faults shape the normal answers. Silent applies no write; WrongAck applies no write and
    // answers reads normally; WrongRateAck applies every write but the serial rate's; HangUpOnFrame acts once, at whatever line speed.
    //
    // Scripted answers: each frame heard takes the next queued answer in place of its normal
    // one; std::nullopt means "stay silent for this frame". Applies nothing for write frames
    // unless `applyWrites` is set. A scripted answer is sent as it stands (no fault shapes it),
    // and like any answer only when the line speed matches; a frame heard at another speed
    // leaves the queue as it is.
    void QueueAnswer(std::optional<Bytes> answer, bool applyWrites = false);

    // Sends bytes to the tool now (paced when emulating wire time); returns once they are
    // written. Nothing is sent while the line is hung up.
    void Send(const Bytes& bytes);

    // Closes the master: the tool's side of the line hangs up. Reopen() makes a new pty
    // (and re-points linkPath at it).
    // While hung up, linkPath is removed, so that a tool cannot reach another pty that
    // reuses the old /dev/pts number.
    void HangUp();
    void Reopen();
    // Whether the pty is there (false after HangUp() or a HangUpOnFrame, until Reopen()).
    bool IsOpen() const;

    // Line speed (bit/s) the tool's side has set right now.
    std::uint32_t LineSpeed() const;
    // Every complete frame heard, in order. A frame enters this list once the module has
    // dealt with it: answered and applied (or hung up).
    std::vector<HeardFrame> Heard() const;
    void ClearHeard();
    // Bytes heard that were not part of a frame (noise, garbage).
    std::size_t StrayBytes() const;
    // Blocks until Heard() holds `count` frames (counted since the last ClearHeard()), or the
    // time-out; returns whether it does.
    bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
