#pragma once

// What the POSIX event thread watches: the port's descriptor.
struct TComWatchedDevice {
    int fd;
};
