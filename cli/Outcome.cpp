#include "cli/Outcome.h"

#include <algorithm>

#include "cli/JsonText.h"
#include "operations/FailureHint.h"

namespace {

template <typename Number>
nlohmann::ordered_json NumberOrNull(const std::optional<Number>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

int ExitCodeOf(TOutcomeKind kind)
{
    switch (kind) {
    case TOutcomeKind::Ok: return 0;
    case TOutcomeKind::ModuleFailed: return 1;
    case TOutcomeKind::PortFailed: return 3;
    case TOutcomeKind::Mismatch: return 4;
    case TOutcomeKind::Interrupted: return 130;
    }
    return 1;
}

const char* OutcomeName(TOutcomeKind kind)
{
    switch (kind) {
    case TOutcomeKind::Ok: return "ok";
    case TOutcomeKind::ModuleFailed: return "module-failed";
    case TOutcomeKind::PortFailed: return "port-failed";
    case TOutcomeKind::Mismatch: return "mismatch";
    case TOutcomeKind::Interrupted: return "interrupted";
    }
    return "module-failed";
}

TPortOutcome PortFailureOutcome(const EComPort& failure)
{
    TPortOutcome outcome;
    outcome.kind = TOutcomeKind::PortFailed;
    outcome.message = WithFullStop(failure.what());
    outcome.hint = FailureHint(failure);
    return outcome;
}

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

void TOutcomePrinter::Finished(std::size_t index, const TPortOutcome& outcome)
{
    exitCode_ = std::max(exitCode_, ExitCodeOf(outcome.kind));
    const bool portFailed = outcome.kind == TOutcomeKind::PortFailed;
    if (portFailed)
        errors_.WriteLine("mt307c: " + OutcomeLine(outcome));
    if (!json_) {
        if (!portFailed)
            out_ << OutcomeLine(outcome) << '\n' << std::flush;
        return;
    }
    waiting_.emplace(index, outcome);
    for (auto next = waiting_.find(nextIndex_); next != waiting_.end(); next = waiting_.find(nextIndex_)) {
        out_ << OutcomeJson(next->second) << '\n';
        waiting_.erase(next);
        ++nextIndex_;
    }
    out_ << std::flush;
}
