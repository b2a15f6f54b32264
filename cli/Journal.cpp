/*
 * Turns each finished outcome into one JSON line and appends it to the journal, flushed before
 * Record returns; the constructor first ends a torn last line.
 */
#include "cli/Journal.h"

#include "cli/JsonText.h"
#include "cli/RunIdentity.h"

TJournal::TJournal(std::unique_ptr<TJournalFile> file, std::string runId) : file_(std::move(file)), runId_(std::move(runId))
{
    if (file_->EndsInsideALine()) {
        file_->Append("\n");
        file_->Flush();
    }
}

void TJournal::Record(const TPortOutcome& outcome, const TPortDescription& adapter,
                      std::chrono::system_clock::time_point when)
{
    // The line end travels in the same Append as its line, so a write cut short leaves a file that
    // EndsInsideALine can recognise at the next start.
    file_->Append(JournalLine(outcome, adapter, runId_, when) + "\n");
    file_->Flush();
}

std::string JournalLine(const TPortOutcome& outcome, const TPortDescription& adapter, const std::string& runId,
                        std::chrono::system_clock::time_point when)
{
    nlohmann::ordered_json line;
    line["time"] = IsoUtcTime(when);
    line["run"] = runId;
    line["version"] = MT307C_VERSION;
    // The outcome's own fields, as --json prints them.
    const nlohmann::ordered_json fields = nlohmann::ordered_json::parse(OutcomeJson(outcome));
    // Set after the three fields above, so an outcome key of the same name would replace that
    // value.
    for (const auto& [key, value] : fields.items())
        line[key] = value;
    line["serial"] = TextOrNull(adapter.serial);
    line["location"] = TextOrNull(adapter.location);
    return JsonLine(line);
}
