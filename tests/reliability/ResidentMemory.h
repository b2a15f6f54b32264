#pragma once

#include <cstddef>

// The process's resident memory in KiB, as /proc/self/status reports it (VmRSS); 0 when the
// line cannot be read.
std::size_t ResidentKiB();

// Whether this build runs under AddressSanitizer, whose quarantine holds freed memory back
// from reuse, so that resident memory grows with every allocation whatever the program does.
constexpr bool kResidentMemoryIsMeaningful =
#if defined(__SANITIZE_ADDRESS__)
    false;
#else
    true;
#endif
