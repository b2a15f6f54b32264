#include "ui/HandlerGuard.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "ui/FailureConsole.h"

void ShowFailure(const TFailureDisplay& display, const std::exception& failure) noexcept
{
    try {
        if (display)
            display(failure);
        else
            ReportToConsole(failure.what());
    } catch (const std::exception& e) {
        // The display itself failed (out of memory, most likely): the console is all that is left.
        ReportToConsole(std::string("failure while showing a failure: ") + e.what() + " (original: " +
                        failure.what() + ")");
    } catch (...) {
        ReportToConsole(std::string("failure while showing a failure (original: ") + failure.what() + ")");
    }
}

// Nothing ever propagates into the toolkit's event dispatch or through a window procedure.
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
