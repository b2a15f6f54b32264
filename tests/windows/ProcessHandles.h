#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What this Windows process holds right now, to see that nothing leaks or keeps running. Both
// are counted from the system's tables, not from GetProcessHandleCount: that is a stub under
// Wine that answers 0.
// Handles of this process in the system handle table; 0 when the table cannot be read.
std::size_t OpenHandleCount();
// Threads of this process in a thread snapshot; 0 when no snapshot can be taken.
std::size_t ThreadCount();
// Each handle of this process as VALUE:TYPE:NAME, to tell what a handle more is.
std::vector<std::string> OpenHandleList();
// Starts eight threads and lets them end at the same moment.
void EndThreadsTogether();
// Has the runtime make the handles it makes once and keeps for the process's life, so that a
// count taken later compares what the program itself holds: the exception bookkeeping of the
// first throw (two), and the event of the thread table's lock, made when threads first end
// together (one). Under a second.
void MakeTheRuntimesLastingHandles();
