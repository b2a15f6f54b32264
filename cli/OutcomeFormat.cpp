/*
 * Turns one port's outcome into text: a JSON object that sets the same keys on every call, or a
 * readable line that leaves out the values not known.
 */
#include "cli/OutcomeFormat.h"

#include "cli/JsonText.h"

namespace {

template <typename Number>
nlohmann::ordered_json NumberOrNull(const std::optional<Number>& value)
{
    // A default-constructed ordered_json is null, so an unknown value still gets its key.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

std::string OutcomeJson(const TPortOutcome& outcome)
{
    nlohmann::ordered_json json;
    json["port"] = outcome.port;
    json["device"] = outcome.device;
    json["outcome"] = OutcomeName(outcome.kind);
    json["frequency"] = NumberOrNull(outcome.frequency);
    json["channel"] = NumberOrNull(outcome.channel);
    json["rate"] = NumberOrNull(outcome.rate);
    json["message"] = outcome.message;
    json["hint"] = TextOrNull(outcome.hint);
    return JsonLine(json);
}

std::string OutcomeLine(const TPortOutcome& outcome)
{
    std::string line = outcome.port + ": ";
    // A port failure gives only its message and hint, even if a channel, frequency or rate is set;
    // the hint is joined on only where there is one.
    if (outcome.kind == TOutcomeKind::PortFailed) {
        line += outcome.message;
        if (!outcome.hint.empty())
            line += " — " + outcome.hint;
        return line;
    }
    if (outcome.channel)
        line += "channel " + std::to_string(*outcome.channel) + ", ";
    if (outcome.frequency)
        line += std::to_string(*outcome.frequency) + " Hz, ";
    if (outcome.rate)
        line += std::to_string(*outcome.rate) + " bit/s, ";
    return line + outcome.message;
}
