#include "cli/Outcome.h"

#include <algorithm>
#include <vector>

#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "operations/FailureHint.h"

namespace {

template <typename Number>
nlohmann::ordered_json NumberOrNull(const std::optional<Number>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

nlohmann::ordered_json FieldsJson(const TModuleFields& fields)
{
    nlohmann::ordered_json json;
    json["channel"] = NumberOrNull(fields.channel);
    json["frequency"] = NumberOrNull(fields.frequency);
    json["rate"] = NumberOrNull(fields.rate);
    return json;
}

// "channel 10, 418500000 Hz, 9600 bit/s", what of it is known; "unknown" for none of it.
std::string FieldsInWords(const TModuleFields& fields)
{
    std::vector<std::string> known;
    if (fields.channel)
        known.push_back("channel " + std::to_string(*fields.channel));
    if (fields.frequency)
        known.push_back(std::to_string(*fields.frequency) + " Hz");
    if (fields.rate)
        known.push_back(std::to_string(*fields.rate) + " bit/s");
    std::string words;
    for (const std::string& part : known)
        words += (words.empty() ? "" : ", ") + part;
    return words.empty() ? "unknown" : words;
}

// A plan's row: its line, the module before and after, what was asked.
std::string PlanRowLine(const TPortOutcome& outcome)
{
    std::string line = TerminalText(outcome.port) + ": line " + std::to_string(*outcome.planLine) + ": ";
    if (outcome.kind == TOutcomeKind::Unchanged)
        return line + FieldsInWords(outcome.before) + " as asked, " + outcome.message;
    line += "before " + FieldsInWords(outcome.before) + "; ";
    if (outcome.requested)
        line += "asked " + FieldsInWords(*outcome.requested) + "; ";
    return line + "after " + FieldsInWords(outcome.after) + "; " + outcome.message;
}

}  // namespace

int ExitCodeOf(TOutcomeKind kind)
{
    switch (kind) {
    case TOutcomeKind::Ok: return 0;
    case TOutcomeKind::ModuleFailed: return 1;
    case TOutcomeKind::PortFailed: return 3;
    case TOutcomeKind::Mismatch: return 4;
    case TOutcomeKind::Unchanged: return 0;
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
    case TOutcomeKind::Unchanged: return "unchanged";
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
    json["requested"] = outcome.requested ? FieldsJson(*outcome.requested) : nlohmann::ordered_json();
    if (outcome.planLine) {
        json["plan_line"] = *outcome.planLine;
        json["before"] = FieldsJson(outcome.before);
        json["after"] = FieldsJson(outcome.after);
        json["changed"] = NumberOrNull(outcome.changed);
    }
    json["message"] = outcome.message;
    json["hint"] = TextOrNull(outcome.hint);
    return JsonLine(json);
}

std::string OutcomeLine(const TPortOutcome& outcome)
{
    if (outcome.planLine && outcome.kind != TOutcomeKind::PortFailed)
        return PlanRowLine(outcome);
    std::string line = TerminalText(outcome.port) + ": ";
    if (outcome.kind == TOutcomeKind::PortFailed) {
        line += TerminalText(outcome.message);
        if (!outcome.hint.empty())
            line += " — " + TerminalText(outcome.hint);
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
    if (!json_ && !textInOrder_) {
        if (!portFailed)
            out_ << OutcomeLine(outcome) << '\n' << std::flush;
        return;
    }
    waiting_.emplace(index, outcome);
    for (auto next = waiting_.find(nextIndex_); next != waiting_.end(); next = waiting_.find(nextIndex_)) {
        if (json_)
            out_ << OutcomeJson(next->second) << '\n';
        else if (next->second.kind != TOutcomeKind::PortFailed)
            out_ << OutcomeLine(next->second) << '\n';
        waiting_.erase(next);
        ++nextIndex_;
    }
    out_ << std::flush;
}
