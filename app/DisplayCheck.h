#pragma once

#include <functional>
#include <optional>
#include <string>

// Why the window cannot be shown, when that is clear before Qt starts: no platform chosen and
// no X11 or Wayland display named. Qt itself would abort there instead of ending normally.
// `environment` looks a variable up (empty or missing are alike).
std::optional<std::string> MissingDisplayReason(
    const std::function<std::string(const char* name)>& environment);

// The same for this process's environment.
std::optional<std::string> MissingDisplayReason();
