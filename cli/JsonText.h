#pragma once

#include <string>
#include <string_view>

// `text` as a JSON string, quotes included. Control characters are escaped; other bytes pass
// as they are (port names and messages are UTF-8).
std::string JsonString(std::string_view text);
