#pragma once

#include <exception>
#include <functional>
#include <string>

// Shows the message of a failure that escaped an event handler (UTF-8). Returns when the user
// has dismissed it.
using TFailureDisplay = std::function<void(const std::string& message)>;

// Runs one event handler. A failure it raises ends it there and goes to `display`; nothing is
// undone and nothing ever propagates into Qt's event dispatch, so the tool goes on running.
void RunGuarded(const TFailureDisplay& display, const std::function<void()>& handler) noexcept;

// Shows the message of `failure`; a failure of the display itself is written to the console.
void ShowFailure(const TFailureDisplay& display, const std::exception& failure) noexcept;
