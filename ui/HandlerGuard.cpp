#include "ui/HandlerGuard.h"

#include <QtGlobal>

#include <exception>
#include <stdexcept>

void ShowFailure(const TFailureDisplay& display, const std::exception& failure) noexcept
{
    try {
        if (display)
            display(failure);
        else
            qWarning("%s", failure.what());
    } catch (const std::exception& e) {
        // The display itself failed (out of memory, most likely): the console is all that is left.
        qWarning("failure while showing a failure: %s (original: %s)", e.what(), failure.what());
    } catch (...) {
        qWarning("failure while showing a failure (original: %s)", failure.what());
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
