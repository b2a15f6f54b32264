#include "ui/QtComSyncTarget.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "serial/ComCallQueue.h"

// The calls wait in the port's call queue; an eventfd wakes the GUI thread's event loop through
// a socket notifier. No Qt object is touched from the event thread.
struct TQtComSyncTarget::Impl {
    explicit Impl(TFailureDisplay showFailure)
        : display(std::move(showFailure)), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (wakeFd < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
        notifier.emplace(wakeFd, QSocketNotifier::Read);
        QObject::connect(&*notifier, &QSocketNotifier::activated, &*notifier, [this] { RunPending(); });
    }

    ~Impl()
    {
        notifier.reset();
        close(wakeFd);
    }

    void Post(std::function<void()> call)
    {
        pending.Push(std::move(call));
        const std::uint64_t one = 1;
        // Fails only when the counter is full, and then the loop is woken already.
        while (write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    void RunPending()
    {
        std::uint64_t count = 0;
        while (read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
        // Only what was queued when the pass began. The event thread posts its next hand-off as
        // soon as a drain has let it go; served in this pass, a flood would keep the event loop,
        // and the user's input with it, waiting until the line fell quiet. Such a call has
        // written to the eventfd after the read above, so the next pass comes. One at a time: a
        // call may open a message box, whose loop serves the next ones.
        for (std::size_t queuedAtStart = pending.Size(); queuedAtStart > 0; --queuedAtStart) {
            const std::function<void()> call = pending.TakeNext();
            if (!call)
                return;
            RunGuarded(display, call);
        }
    }

    TFailureDisplay display;
    int wakeFd;
    TComCallQueue pending;
    std::optional<QSocketNotifier> notifier;
};

TQtComSyncTarget::TQtComSyncTarget(TFailureDisplay display)
    : impl_(std::make_unique<Impl>(std::move(display)))
{
}

TQtComSyncTarget::~TQtComSyncTarget() = default;

void TQtComSyncTarget::Post(std::function<void()> call)
{
    impl_->Post(std::move(call));
}
