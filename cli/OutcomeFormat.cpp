#include "cli/OutcomeFormat.h"

#include "cli/JsonText.h"

namespace {

template <typename Number>
std::string JsonNumber(const std::optional<Number>& value)
{
    return value ? std::to_string(*value) : "null";
}

std::string JsonStringOrNull(const std::string& text)
{
    return text.empty() ? "null" : JsonString(text);
}

}  // namespace

std::string OutcomeJson(const TPortOutcome& outcome)
{
    return "{\"port\":" + JsonString(outcome.port) + ",\"device\":" + JsonString(outcome.device) +
           ",\"outcome\":" + JsonString(OutcomeName(outcome.kind)) +
           ",\"frequency\":" + JsonNumber(outcome.frequency) + ",\"channel\":" + JsonNumber(outcome.channel) +
           ",\"rate\":" + JsonNumber(outcome.rate) + ",\"message\":" + JsonString(outcome.message) +
           ",\"hint\":" + JsonStringOrNull(outcome.hint) + "}";
}

std::string OutcomeLine(const TPortOutcome& outcome)
{
    std::string line = outcome.port + ": ";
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
