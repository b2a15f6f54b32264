#include "cli/Platform.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

namespace {

// How many interruptions have come; written by the handler, read by the run.
std::atomic<int> interruptions{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may touch lock-free atomics only");

// Above the descriptors of any run: at most a bounded number of ports are open at once, each
// with a handful of descriptors, beside the logs and the journal.
constexpr int kHighestDescriptor = 4096;

// The exclusive mode (TIOCEXCL) is the tty's, not the descriptor's: a pseudo-terminal left in
// it refuses every later open until its other end closes. Only system calls, so that the
// handler may run it; on a descriptor that is no tty the call fails and changes nothing.
void ClearExclusiveModes()
{
    for (int fd = STDERR_FILENO + 1; fd < kHighestDescriptor; ++fd)
        ::ioctl(fd, TIOCNXCL);
}

[[noreturn]] void EndBy(int signal)
{
    ClearExclusiveModes();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    ::_exit(128 + signal);  // only when the signal is blocked
}

void OnInterrupt(int signal)
{
    if (interruptions.fetch_add(1) > 0)
        EndBy(signal);
}

void OnHangUpOrTerminate(int signal)
{
    EndBy(signal);
}

void Handle(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallInterruptionHandler()
{
    Handle(SIGINT, OnInterrupt);
    // A terminal closed, or a kill: at once, as the second Ctrl+C.
    Handle(SIGHUP, OnHangUpOrTerminate);
    Handle(SIGTERM, OnHangUpOrTerminate);
}

bool InterruptionRequested()
{
    return interruptions.load() > 0;
}

void EndInterruptedRun()
{
    EndBy(SIGINT);
}
