#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "serial/EComPort.h"

// The EComPort that `action` raised, or nothing (and a test failure) when it raised none.
template <typename Action>
std::optional<EComPort> ComErrorOf(Action&& action)
{
    try {
        action();
    } catch (const EComPort& error) {
        return error;
    }
    ADD_FAILURE() << "expected an EComPort";
    return std::nullopt;
}
