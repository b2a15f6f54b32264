/* Preloaded into the Wine processes of the Windows tests (LD_PRELOAD). A pseudo-terminal has no
 * modem lines, so the kernel refuses the modem-line requests on it; Wine then fails
 * GetCommModemStatus and EscapeCommFunction with error 50 and ends every WaitCommEvent at once.
 * On a pseudo-terminal slave, and only there, this answers those requests itself, as a cable
 * with the module's lines asserted would: CTS, DSR and carrier detect on, DTR and RTS as last
 * set. Every other request, and every other descriptor, reaches the kernel unchanged. When
 * MT_PTY_MODEM_LOG names a file, each change of DTR and RTS is appended to it as a line
 * "dtr=D rts=R", so that a test can see what the program did to the lines. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

/* Unix98 pseudo-terminal slaves have majors 136 to 143. */
enum { kFirstPtySlaveMajor = 136, kLastPtySlaveMajor = 143 };

static const int kOutputLines = TIOCM_DTR | TIOCM_RTS;
static int modemLines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;

static int IsPtySlave(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode))
        return 0;
    const unsigned int deviceMajor = major(status.st_rdev);
    return deviceMajor >= kFirstPtySlaveMajor && deviceMajor <= kLastPtySlaveMajor;
}

static int IsModemLineRequest(unsigned long request)
{
    return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

static void LogOutputLines(void)
{
    const char* path = getenv("MT_PTY_MODEM_LOG");
    if (path == NULL || *path == '\0')
        return;
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0)
        return;
    char line[32];
    const int length = snprintf(line, sizeof line, "dtr=%d rts=%d\n", (modemLines & TIOCM_DTR) != 0,
                                (modemLines & TIOCM_RTS) != 0);
    if (length > 0 && write(log, line, (size_t)length) < 0) {
        /* A test that cannot read the log fails on its own. */
    }
    close(log);
}

int ioctl(int fd, unsigned long request, ...)
{
    typedef int (*Ioctl)(int, unsigned long, void*);
    static Ioctl kernelIoctl;
    if (kernelIoctl == NULL)
        kernelIoctl = (Ioctl)dlsym(RTLD_NEXT, "ioctl");

    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    const int result = kernelIoctl(fd, request, argument);
    const int error = errno;
    if (result != -1 || (error != ENOTTY && error != EINVAL) || !IsModemLineRequest(request)
        || argument == NULL || !IsPtySlave(fd)) {
        errno = error;
        return result;
    }

    int* lines = (int*)argument;
    switch (request) {
    case TIOCMGET:
        *lines = modemLines;
        break;
    case TIOCMSET:
        modemLines = (modemLines & ~kOutputLines) | (*lines & kOutputLines);
        break;
    case TIOCMBIS:
        modemLines |= *lines & kOutputLines;
        break;
    case TIOCMBIC:
        modemLines &= ~(*lines & kOutputLines);
        break;
    }
    if (request != TIOCMGET)
        LogOutputLines();
    return 0;
}
