#pragma once

#include "sim/FileDescriptor.h"

// An eventfd that wakes a thread out of poll(): any thread may Raise() it, the waiting
// thread Clear()s it once it has looked at what changed.
class TWakeSignal {
public:
    TWakeSignal();  // throws std::system_error

    int Fd() const { return fd_.Get(); }
    void Raise();
    void Clear();

private:
    TFileDescriptor fd_;
};
