#include "serial/UniqueFd.h"

#include <unistd.h>

void TUniqueFd::Reset(int fd) noexcept
{
    if (fd_ >= 0) {
        // Linux releases the descriptor even when close() reports EINTR; never retry.
        ::close(fd_);
    }
    fd_ = fd;
}
