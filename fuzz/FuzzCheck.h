#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant: say which one and where, then abort, so that libFuzzer keeps the input.
// A macro, for the condition's text and the line (clang 14 has no std::source_location).
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::FuzzCheckFailed(#condition, __FILE__, __LINE__))

[[noreturn]] inline void FuzzCheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}
