#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A pseudo-terminal for tests: the tool opens SlavePath() as its port, the test plays the
// other end of the line on the master. The line starts raw at 9600 bit/s. One slave
// descriptor stays open (never read) for the pair's life, so the line keeps its settings and
// the master sees no hang-up while the tool has the port closed.
class TPtyPair {
public:
    using Bytes = std::vector<std::uint8_t>;

    TPtyPair();  // throws std::system_error
    ~TPtyPair();  // waits for delayed actions, then closes both ends
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }

    // What the tool sent: waits until `count` bytes have arrived or `timeout` has passed.
    Bytes ReadSent(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(2));
    // What the tool sent that is there by now, without waiting for more.
    Bytes TakeSent();

    // Bytes to the tool, now or from a helper thread after `delay`.
    void Send(const Bytes& bytes);
    void SendAfter(std::chrono::milliseconds delay, Bytes bytes);

    // Closes the master: the tool's side of the line hangs up for good.
    void HangUp();
    void HangUpAfter(std::chrono::milliseconds delay);

    // The line speed (bit/s) the tool's side has set, also one without a B constant.
    std::uint32_t LineSpeed() const;
    // The tool's side's whole line settings.
    termios LineSettings() const;
    // Changes the line speed behind the tool's back (to see whether it sets it again).
    void SetLineSpeed(std::uint32_t bitsPerSecond);

    // Bytes waiting in the tool's input queue.
    std::size_t WaitingForTool() const;

private:
    int master_ = -1;  // guarded by mutex_; -1 after HangUp
    int heldSlave_ = -1;
    std::string slavePath_;
    mutable std::mutex mutex_;
    std::vector<std::jthread> delayed_;
};
