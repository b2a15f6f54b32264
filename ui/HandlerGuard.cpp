#include "ui/HandlerGuard.h"

#include <QtGlobal>

#include <exception>

namespace {

void Show(const TFailureDisplay& display, const std::string& message) noexcept
{
    try {
        if (display)
            display(message);
        else
            qWarning("%s", message.c_str());
    } catch (const std::exception& e) {
        // The display itself failed (out of memory, most likely): the console is all that is left.
        qWarning("failure while showing a failure: %s (original: %s)", e.what(), message.c_str());
    } catch (...) {
        qWarning("failure while showing a failure (original: %s)", message.c_str());
    }
}

}  // namespace

void ShowFailure(const TFailureDisplay& display, const std::exception& failure) noexcept
{
    Show(display, failure.what());
}

void RunGuarded(const TFailureDisplay& display, const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowFailure(display, e);
    } catch (...) {
        Show(display, "Unknown failure");
    }
}
