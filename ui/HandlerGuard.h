#pragma once

#include <exception>
#include <functional>
#include <string>

// Shows a failure that escaped an event handler: its message (UTF-8), and what the failure tells
// beyond it (a port failure's system code). Returns when the user has dismissed it; a failure
// that arises while a box is up is shown after that box, and its call returns at once.
using TFailureDisplay = std::function<void(const std::exception& failure)>;

// Runs one event handler. A failure it raises ends it there and goes to `display`; nothing is
// undone and nothing ever propagates into the window's event dispatch, so the tool goes on
// running.
void RunGuarded(const TFailureDisplay& display, const std::function<void()>& handler) noexcept;

// Shows `failure`; a failure of the display itself is written to the console.
void ShowFailure(const TFailureDisplay& display, const std::exception& failure) noexcept;
