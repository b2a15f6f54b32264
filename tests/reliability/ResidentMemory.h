#pragma once

#include <cstddef>

// The process's resident memory in KiB, as /proc/self/status reports it (VmRSS); 0 when the
// line cannot be read.
std::size_t ResidentKiB();

// False under the address and thread sanitizers: the first holds freed memory back from reuse
// in its quarantine, the second maps shadow and history memory as the program runs, so that
// resident memory grows whatever the program does.
constexpr bool kResidentMemoryIsMeaningful =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    false;
#else
    true;
#endif
