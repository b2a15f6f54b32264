#pragma once

#include <string>

#include <nlohmann/json.hpp>

// One object on one line, its fields in the order they were set. Always valid UTF-8: bytes of a
// device's or the system's texts that are not UTF-8 become U+FFFD.
std::string JsonLine(const nlohmann::ordered_json& object);

// A text field that is null where there is nothing to say.
nlohmann::ordered_json TextOrNull(const std::string& text);
