/*
 * Turns one port's or plan row's outcome into an exit code, a JSON object or a line of text, and
 * prints outcomes as ports finish. OutcomeJson and OutcomeLine only build strings; TOutcomePrinter
 * chooses between them, sends port failures to the error stream, and keeps the highest exit code
 * met so far. When JSON or ordered text is wanted, it holds outcomes that finish early until those
 * before them have been printed. The text forms keep what the module is known to hold apart from
 * what was merely asked of it.
 */
#include "cli/Outcome.h"

#include <algorithm>
#include <vector>

#include "cli/JsonText.h"
#include "cli/TerminalText.h"
#include "operations/FailureHint.h"

namespace {

// Absent numbers become null, so the key stays in the object and readers find the same fields
// every time.
template <typename Number>
nlohmann::ordered_json NumberOrNull(const std::optional<Number>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// No fields at all give one null; fields with some values missing give an object with nulls
// inside.
nlohmann::ordered_json FieldsJson(const std::optional<TModuleFields>& fields)
{
    if (!fields)
        return nlohmann::ordered_json();
    nlohmann::ordered_json json;
    json["frequency"] = NumberOrNull(fields->frequency);
    json["channel"] = NumberOrNull(fields->channel);
    json["rate"] = NumberOrNull(fields->rate);
    return json;
}

// "channel 12, 419500000 Hz, 9600 bit/s, " for the fields present in `fields` that `take` keeps.
template <typename Keep>
std::string FieldsInWords(const TModuleFields& fields, Keep take)
{
    // Each part ends in ", " so that a message can follow directly; callers that end the list here
    // cut the last two characters. The argument of take is a pointer to the member, which lets a
    // caller choose by field.
    std::string words;
    if (fields.channel && take(&TModuleFields::channel))
        words += "channel " + std::to_string(*fields.channel) + ", ";
    if (fields.frequency && take(&TModuleFields::frequency))
        words += std::to_string(*fields.frequency) + " Hz, ";
    if (fields.rate && take(&TModuleFields::rate))
        words += std::to_string(*fields.rate) + " bit/s, ";
    return words;
}

// What of `fields` is known, "channel 10, 418500000 Hz, 9600 bit/s"; "unknown" for none of it.
std::string KnownFieldsInWords(const TModuleFields& fields)
{
    const std::string words = FieldsInWords(fields, [](auto) { return true; });
    return words.empty() ? "unknown" : words.substr(0, words.size() - 2);
}

// A plan's row: its line, the module before and after, what was asked.
std::string PlanRowLine(const TPortOutcome& outcome)
{
    // Needs planLine to be set; OutcomeLine checks that before calling.
    std::string line = TerminalText(outcome.port) + ": line " + std::to_string(*outcome.planLine) + ": ";
    if (outcome.kind == TOutcomeKind::Unchanged)
        return line + KnownFieldsInWords(outcome.before) + " as asked, " + outcome.message;
    line += "before " + KnownFieldsInWords(outcome.before) + "; ";
    if (outcome.requested)
        line += "asked " + KnownFieldsInWords(*outcome.requested) + "; ";
    return line + "after " + KnownFieldsInWords(outcome.after) + "; " + outcome.message;
}

}  // namespace

int ExitCodeOf(TOutcomeKind kind)
{
    // Finished keeps the largest of these, so their order is also a ranking: a mismatch (4)
    // outweighs a failed port (3), and an interruption (130) outweighs them all. There is no
    // default case, so compilers that warn about unhandled enumerators can point out a new kind.
    switch (kind) {
    case TOutcomeKind::Ok: return 0;
    case TOutcomeKind::ModuleFailed: return 1;
    case TOutcomeKind::PortFailed: return 3;
    case TOutcomeKind::Mismatch: return 4;
    case TOutcomeKind::Unchanged: return 0;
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
    case TOutcomeKind::Unchanged: return "unchanged";
    case TOutcomeKind::Interrupted: return "interrupted";
    }
    return "module-failed";
}

// Sets only the kind, the message and the hint; the port and device are left for the caller.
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
    json["requested"] = FieldsJson(outcome.requested);
    // These four keys appear only for a plan's rows; the other keys are present in every object.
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
    // A plan row whose port failed takes the port failure form below, with the hint and without
    // before and after.
    if (outcome.planLine && outcome.kind != TOutcomeKind::PortFailed)
        return PlanRowLine(outcome);
    std::string line = TerminalText(outcome.port) + ": ";
    if (outcome.kind == TOutcomeKind::PortFailed) {
        line += TerminalText(outcome.message);
        if (!outcome.hint.empty())
            line += " — " + TerminalText(outcome.hint);
        return line;
    }
    const TModuleFields known{outcome.frequency, outcome.channel, outcome.rate};
    line += FieldsInWords(known, [](auto) { return true; });
    if (outcome.requested) {
        // What was asked and is not known to be held is said as asked, never as the module's.
        const auto unknown = [&known](auto field) { return !(known.*field).has_value(); };
        // Only fields with no known value remain. If channel 12 was asked at 9600 bit/s and only
        // the channel is known, this gives "9600 bit/s, " and the line says "asked 9600 bit/s (not
        // confirmed by the module), ".
        const std::string asked = FieldsInWords(*outcome.requested, unknown);
        if (!asked.empty()) {
            const bool nothingKnown = !known.channel && !known.frequency && !known.rate;
            line += "asked " + asked.substr(0, asked.size() - 2) +
                    (nothingKnown ? " (the module's state is unknown), " : " (not confirmed by the module), ");
        }
    }
    return line + outcome.message;
}

// Takes no lock of its own around waiting_ and the output, so calls must not overlap.
void TOutcomePrinter::Finished(std::size_t index, const TPortOutcome& outcome)
{
    exitCode_ = std::max(exitCode_, ExitCodeOf(outcome.kind));
    const bool portFailed = outcome.kind == TOutcomeKind::PortFailed;
    // Failures are told at once, even when the other outcomes wait for their turn.
    if (portFailed)
        errors_.WriteLine("mt307c: " + OutcomeLine(outcome));
    if (!json_ && !textInOrder_) {
        if (!portFailed)
            out_ << OutcomeLine(outcome) << '\n' << std::flush;
        return;
    }
    waiting_.emplace(index, outcome);
    // With nextIndex_ at 0, outcomes finishing as 2, 0, 1 print nothing, then 0, then 1 and 2
    // together. Each index has to arrive, since a gap holds back everything after it.
    for (auto next = waiting_.find(nextIndex_); next != waiting_.end(); next = waiting_.find(nextIndex_)) {
        if (json_)
            out_ << OutcomeJson(next->second) << '\n';
        else if (next->second.kind != TOutcomeKind::PortFailed)
            out_ << OutcomeLine(next->second) << '\n';
        // A failed port prints nothing here in text mode but is still counted, or the outcomes
        // after it would never come out.
        waiting_.erase(next);
        ++nextIndex_;
    }
    out_ << std::flush;
}
