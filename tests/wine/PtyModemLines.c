/* Preloaded into the Wine processes of the Windows tests (LD_PRELOAD). A pseudo-terminal has no
 * modem lines, so the kernel refuses the modem-line requests on it; Wine then fails
 * GetCommModemStatus and EscapeCommFunction with error 50 and ends every WaitCommEvent at once.
 * On a pseudo-terminal slave, and only there, this answers those requests itself, as a cable
 * with the module's lines asserted would: CTS, DSR and carrier detect on, DTR and RTS as last
 * set. Every other request, and every other descriptor, reaches the kernel unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    return 0;
}
