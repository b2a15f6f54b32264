#include "sim/SimulatedModule.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <random>
#include <stdexcept>
#include <thread>

#include "sim/DeadlineTimer.h"
#include "sim/DeviceLink.h"
#include "sim/FrameParser.h"
#include "sim/LineSpeed.h"
#include "sim/ModuleReaction.h"
#include "sim/PseudoTerminal.h"
#include "sim/WakeSignal.h"
#include "sim/WireTime.h"

using Clock = std::chrono::steady_clock;

// Everything that touches the pty (reading, answering, hanging up, reopening) runs on one
// owner: the module's thread while it runs, else the caller. Calls from other threads are
// handed to the thread as commands and waited for. The mutex guards the state that any
// thread may read; the owner changes the pty only while holding it.
struct TSimulatedModule::Impl {
    struct TScriptedAnswer {
        std::optional<Bytes> answer;
        bool applyWrites;
    };

    explicit Impl(const Config& config);

    // --- any thread ---
    void RunOnOwner(const std::function<void()>& command);

    // --- the owner ---
    void Run();
    void RunCommands();
    int Master() const { return pty ? pty->Master() : -1; }
    void ReadFromTool();
    void HandleFrame(const TFrameParser::TFrame& frame, std::uint32_t lineSpeed);
    void Record(const TFrameParser::TFrame& frame, std::uint32_t lineSpeed, bool accepted);
    // Waits until `deadline`; false when Stop() cut the wait short.
    bool WaitUntil(Clock::time_point deadline);
    // Byte k goes out one wire time after byte k-1, the first one after `begin`; false when
    // Stop() cut it short.
    bool Transmit(const Bytes& bytes, Clock::time_point begin, std::uint32_t lineSpeed);
    void Write(const std::uint8_t* bytes, std::size_t count);
    int GarbageTimeoutMs();
    void SendGarbageIfDue();
    void CloseLine();
    void ReopenLine();

    const bool emulateWireTime;
    const bool requireMatchingSpeed;

    mutable std::mutex mutex;
    mutable std::condition_variable heardChanged;
    TRadioSettings state;
    TFaultSettings faults;
    int garbageBytes = 16;
    std::chrono::milliseconds garbageInterval{500};
    std::deque<TScriptedAnswer> script;
    std::vector<HeardFrame> heard;
    std::size_t strayBytes = 0;
    std::deque<std::packaged_task<void()>> commands;
    bool threadRunning = false;
    std::optional<TPseudoTerminal> pty;
    std::unique_ptr<TDeviceLink> link;  // after pty: removed before the pty closes

    TWakeSignal wake;
    TDeadlineTimer timer;
    TFrameParser parser;
    std::mt19937 random{std::random_device{}()};
    std::optional<Clock::time_point> nextGarbageAt;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
};

TSimulatedModule::Impl::Impl(const Config& config)
    : emulateWireTime(config.emulateWireTime), requireMatchingSpeed(config.requireMatchingSpeed)
{
    if (config.serialRate == 0)
        throw std::invalid_argument("the module's serial rate must not be 0");
    state = {config.frequency, config.pairedRate, config.serialRate};
    pty.emplace(config.serialRate);
    if (!config.linkPath.empty()) {
        link = std::make_unique<TDeviceLink>(config.linkPath);
        link->PointAt(pty->SlavePath());
    }
}

void TSimulatedModule::Impl::RunOnOwner(const std::function<void()>& command)
{
    std::future<void> done;
    {
        std::lock_guard lock(mutex);
        if (threadRunning) {
            commands.emplace_back(command);
            done = commands.back().get_future();
        }
    }
    if (!done.valid()) {
        command();
        return;
    }
    wake.Raise();
    done.get();  // rethrows what the command threw
}

void TSimulatedModule::Impl::Run()
{
    // The default 50 us timer slack would show in the wire-time pacing at high rates.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!stopRequested) {
        RunCommands();
        pollfd fds[2] = {{wake.Fd(), POLLIN, 0}, {Master(), POLLIN, 0}};
        const int ready = poll(fds, 2, GarbageTimeoutMs());
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            wake.Clear();
        if (fds[1].revents & POLLIN)
            ReadFromTool();
        else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
            CloseLine();  // cannot happen while the slave keeper is open; never spin on it
        SendGarbageIfDue();
    }
}

void TSimulatedModule::Impl::RunCommands()
{
    for (;;) {
        std::packaged_task<void()> command;
        {
            std::lock_guard lock(mutex);
            if (commands.empty())
                return;
            command = std::move(commands.front());
            commands.pop_front();
        }
        command();
    }
}

void TSimulatedModule::Impl::ReadFromTool()
{
    std::uint8_t buffer[256];
    const ssize_t count = ::read(Master(), buffer, sizeof buffer);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        CloseLine();
        return;
    }
    const Clock::time_point readAt = Clock::now();
    const std::uint32_t lineSpeed = ReadLineSpeed(Master());
    for (ssize_t i = 0; i < count && pty; ++i)
        if (const auto frame = parser.Feed(buffer[i], readAt))
            HandleFrame(*frame, lineSpeed);
    std::lock_guard lock(mutex);
    strayBytes += parser.TakeStrayCount();
}

void TSimulatedModule::Impl::HandleFrame(const TFrameParser::TFrame& frame, std::uint32_t lineSpeed)
{
    bool hangUp = false;
    bool accepted = false;
    TReaction reaction;
    {
        std::lock_guard lock(mutex);
        if (faults.fault == Fault::HangUpOnFrame) {
            faults.fault = Fault::None;
            hangUp = true;
        }
        accepted = !requireMatchingSpeed || lineSpeed == state.serialRate;
        if (!hangUp && accepted) {
            if (!script.empty()) {
                reaction.answer = std::move(script.front().answer);
                reaction.applyWrite = script.front().applyWrites;
                script.pop_front();
            } else {
                reaction = React(frame.bytes, state, faults);
            }
        }
    }
    if (hangUp) {
        CloseLine();
        Record(frame, lineSpeed, accepted);
        return;
    }
    if (reaction.answer) {
        // The frame has arrived once its last byte has crossed the wire.
        const Clock::time_point arrived =
            emulateWireTime ? frame.firstByteAt + WireTime(static_cast<std::int64_t>(frame.bytes.size()), lineSpeed)
                            : Clock::now();
        const Clock::time_point begin = arrived + reaction.delay;
        if (!WaitUntil(begin) || !Transmit(*reaction.answer, begin, lineSpeed))
            reaction.applyWrite = false;  // stopped before the answer was out
    }
    if (reaction.applyWrite) {
        // After the answer: a new serial rate is acknowledged at the old one.
        std::lock_guard lock(mutex);
        ApplyWrite(frame.bytes, state);
    }
    Record(frame, lineSpeed, accepted);
    nextGarbageAt.reset();  // idle starts again
}

void TSimulatedModule::Impl::Record(const TFrameParser::TFrame& frame, std::uint32_t lineSpeed, bool accepted)
{
    {
        std::lock_guard lock(mutex);
        strayBytes += parser.TakeStrayCount();
        heard.push_back({frame.bytes, lineSpeed, accepted});
    }
    heardChanged.notify_all();
}

bool TSimulatedModule::Impl::WaitUntil(Clock::time_point deadline)
{
    if (Clock::now() >= deadline)
        return !stopRequested;
    timer.Arm(deadline);
    for (;;) {
        pollfd fds[2] = {{timer.Fd(), POLLIN, 0}, {wake.Fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[1].revents != 0)
            wake.Clear();  // commands wait for the main loop; only a stop ends the wait
        if (stopRequested)
            break;
        if (fds[0].revents != 0) {
            timer.Disarm();
            return true;
        }
    }
    timer.Disarm();
    return false;
}

bool TSimulatedModule::Impl::Transmit(const Bytes& bytes, Clock::time_point begin, std::uint32_t lineSpeed)
{
    if (!emulateWireTime || lineSpeed == 0) {
        Write(bytes.data(), bytes.size());
        return true;
    }
    // Deadlines from one starting point, so that waking late for one byte does not delay
    // the rest.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (!WaitUntil(begin + WireTime(static_cast<std::int64_t>(k) + 1, lineSpeed)))
            return false;
        Write(&bytes[k], 1);
    }
    return true;
}

void TSimulatedModule::Impl::Write(const std::uint8_t* bytes, std::size_t count)
{
    // A tool that does not read loses what does not fit into its input queue, as on a real
    // line; waiting for room would stall the module.
    while (count > 0 && pty) {
        const ssize_t written = ::write(Master(), bytes, count);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

int TSimulatedModule::Impl::GarbageTimeoutMs()
{
    std::chrono::milliseconds interval;
    {
        std::lock_guard lock(mutex);
        if (faults.fault != Fault::GarbageWhileIdle || garbageBytes <= 0 || !pty) {
            nextGarbageAt.reset();
            return -1;
        }
        interval = garbageInterval;
    }
    const Clock::time_point now = Clock::now();
    if (!nextGarbageAt)
        nextGarbageAt = now + interval;
    if (*nextGarbageAt <= now)
        return 0;
    // Rounded up: waking before the deadline would only loop.
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(*nextGarbageAt - now).count());
}

void TSimulatedModule::Impl::SendGarbageIfDue()
{
    if (!nextGarbageAt || Clock::now() < *nextGarbageAt || !pty)
        return;
    int count;
    std::chrono::milliseconds interval;
    {
        std::lock_guard lock(mutex);
        if (faults.fault != Fault::GarbageWhileIdle) {  // switched off while we waited
            nextGarbageAt.reset();
            return;
        }
        count = garbageBytes;
        interval = garbageInterval;
    }
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes burst(static_cast<std::size_t>(std::max(count, 0)));
    for (auto& b : burst)
        b = static_cast<std::uint8_t>(byte(random));
    Write(burst.data(), burst.size());
    nextGarbageAt = Clock::now() + interval;
}

void TSimulatedModule::Impl::CloseLine()
{
    parser.Reset();
    std::optional<TPseudoTerminal> closing;
    {
        std::lock_guard lock(mutex);
        strayBytes += parser.TakeStrayCount();
        if (link)
            link->Remove();
        closing.swap(pty);
    }
    // Closing the master hangs up the tool's side.
}

void TSimulatedModule::Impl::ReopenLine()
{
    std::uint32_t rate;
    {
        std::lock_guard lock(mutex);
        rate = state.serialRate;
    }
    // The new pty exists before the link moves to it and the old one closes, so the link
    // never points at nothing; a failure leaves everything as it was.
    std::optional<TPseudoTerminal> fresh(std::in_place, rate);
    if (link)
        link->PointAt(fresh->SlavePath());
    parser.Reset();
    nextGarbageAt.reset();
    std::lock_guard lock(mutex);
    strayBytes += parser.TakeStrayCount();
    fresh.swap(pty);
}

TSimulatedModule::TSimulatedModule(Config config) : impl_(std::make_unique<Impl>(config)) {}

TSimulatedModule::~TSimulatedModule()
{
    Stop();
}

std::string TSimulatedModule::DevicePath() const
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->link)
        return impl_->link->Path();
    return impl_->pty ? impl_->pty->SlavePath() : std::string();
}

std::string TSimulatedModule::SlavePath() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->pty ? impl_->pty->SlavePath() : std::string();
}

void TSimulatedModule::Start()
{
    if (impl_->thread.joinable())
        return;
    impl_->stopRequested = false;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->threadRunning = true;
    }
    impl_->thread = std::thread(&Impl::Run, impl_.get());
}

void TSimulatedModule::Stop()
{
    if (!impl_->thread.joinable())
        return;
    impl_->stopRequested = true;
    impl_->wake.Raise();
    impl_->thread.join();
    std::deque<std::packaged_task<void()>> left;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->threadRunning = false;
        left.swap(impl_->commands);
    }
    impl_->stopRequested = false;  // commands left over run here, and must not see a stop
    for (auto& command : left)
        command();
}

std::uint32_t TSimulatedModule::Frequency() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->state.frequency;
}

std::uint32_t TSimulatedModule::PairedRate() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->state.pairedRate;
}

std::uint32_t TSimulatedModule::SerialRate() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->state.serialRate;
}

void TSimulatedModule::SetFrequency(std::uint32_t hz)
{
    std::lock_guard lock(impl_->mutex);
    impl_->state.frequency = hz;
}

void TSimulatedModule::SetSerialRate(std::uint32_t bps)
{
    std::lock_guard lock(impl_->mutex);
    impl_->state.serialRate = bps;
}

void TSimulatedModule::SetFault(Fault fault)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->faults.fault = fault;
    }
    impl_->wake.Raise();  // the idle wait may have to start or stop timing garbage
}

void TSimulatedModule::SetShortLength(int bytes)
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.shortLength = bytes;
}

void TSimulatedModule::SetLateDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.lateDelay = delay;
}

void TSimulatedModule::SetExtraBytes(Bytes bytes)
{
    std::lock_guard lock(impl_->mutex);
    impl_->faults.extraBytes = std::move(bytes);
}

void TSimulatedModule::SetGarbage(int bytesPerBurst, std::chrono::milliseconds interval)
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->garbageBytes = bytesPerBurst;
        impl_->garbageInterval = std::max(interval, std::chrono::milliseconds{1});
    }
    impl_->wake.Raise();
}

void TSimulatedModule::QueueAnswer(std::optional<Bytes> answer, bool applyWrites)
{
    std::lock_guard lock(impl_->mutex);
    impl_->script.push_back({std::move(answer), applyWrites});
}

void TSimulatedModule::Send(const Bytes& bytes)
{
    impl_->RunOnOwner([this, &bytes] {
        if (impl_->pty)
            impl_->Transmit(bytes, Clock::now(), ReadLineSpeed(impl_->Master()));
    });
}

void TSimulatedModule::HangUp()
{
    impl_->RunOnOwner([this] { impl_->CloseLine(); });
}

void TSimulatedModule::Reopen()
{
    impl_->RunOnOwner([this] { impl_->ReopenLine(); });
}

bool TSimulatedModule::IsOpen() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->pty.has_value();
}

std::uint32_t TSimulatedModule::LineSpeed() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->pty ? ReadLineSpeed(impl_->pty->Master()) : 0;
}

std::vector<TSimulatedModule::HeardFrame> TSimulatedModule::Heard() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->heard;
}

void TSimulatedModule::ClearHeard()
{
    std::lock_guard lock(impl_->mutex);
    impl_->heard.clear();
}

std::size_t TSimulatedModule::StrayBytes() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->strayBytes;
}

bool TSimulatedModule::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->heardChanged.wait_for(lock, timeout, [&] { return impl_->heard.size() >= count; });
}
