/*
 * Writes JSON as single lines, replacing bad UTF-8 instead of throwing, and turns empty texts into
 * null.
 */
#include "cli/JsonText.h"

std::string JsonLine(const nlohmann::ordered_json& object)
{
    return object.dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json TextOrNull(const std::string& text)
{
    return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}
