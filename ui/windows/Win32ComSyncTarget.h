#pragma once

#include <windows.h>

#include <functional>

#include "serial/ComCallQueue.h"
#include "serial/TComSyncTarget.h"
#include "ui/HandlerGuard.h"

// The port's event-thread hand-off into the thread that created this object (the window's):
// Post queues the call and posts a message to a hidden message-only window, so the call runs
// when that thread dispatches messages: in the message loop and in a modal loop (a message
// box's) alike, never while a handler blocks the thread. A failure of the call goes to the
// failure display. Calls still queued when this object is destroyed are dropped (the port's
// Close serves its own), so it must outlive the port.
class TWin32ComSyncTarget : public TComSyncTarget {
public:
    explicit TWin32ComSyncTarget(TFailureDisplay display);
    ~TWin32ComSyncTarget() override;
    TWin32ComSyncTarget(const TWin32ComSyncTarget&) = delete;
    TWin32ComSyncTarget& operator=(const TWin32ComSyncTarget&) = delete;

    // Thread-safe; never blocks.
    void Post(std::function<void()> call) override;

    HWND Handle() const { return window_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPending();

    TFailureDisplay display_;
    HWND window_ = nullptr;
    TComCallQueue pending_;
};
