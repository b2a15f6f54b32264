/*
 * Checks up to three environment variables, the platform override first; the overload without
 * arguments runs the same check on getenv's values.
 */
#include "app/DisplayCheck.h"

#include <cstdlib>

std::optional<std::string> MissingDisplayReason(
    const std::function<std::string(const char* name)>& environment)
{
    // An explicit platform (offscreen, vnc, eglfs, ...) is Qt's to judge.
    if (!environment("QT_QPA_PLATFORM").empty())
        return std::nullopt;
    if (!environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty())
        return std::nullopt;
    return "no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

std::optional<std::string> MissingDisplayReason()
{
    return MissingDisplayReason([](const char* name) {
        const char* value = std::getenv(name);
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        return std::string(value ? value : "");
    });
}
