// The Windows edition's handler guard (the header is shared with the Qt edition): a failure that
// escapes a handler never unwinds through a window procedure.
#include "ui/HandlerGuard.h"

#include <windows.h>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

void Report(const std::string& text)
{
    ::OutputDebugStringA(text.c_str());
}

}  // namespace

void ShowFailure(const TFailureDisplay& display, const std::exception& failure) noexcept
{
    try {
        if (display)
            display(failure);
        else
            Report(failure.what());
    } catch (const std::exception& e) {
        Report(std::string("failure while showing a failure: ") + e.what());
    } catch (...) {
        Report("failure while showing a failure");
    }
}

void RunGuarded(const TFailureDisplay& display, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowFailure(display, e);
    } catch (...) {
        ShowFailure(display, std::runtime_error("Unknown failure"));
    }
}
