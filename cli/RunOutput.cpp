#include "cli/RunOutput.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "cli/Interruption.h"
#include "cli/Journal.h"
#include "cli/Platform.h"
#include "cli/PortLog.h"
#include "cli/RunIdentity.h"
#include "cli/TraceLog.h"
#include "cli/Utf8Path.h"

TRunOutput::TRunOutput(std::size_t tasks, TRunDestinations to, TRunOutputChoice choice)
    : tasks_(tasks), to_(std::move(to)), choice_(std::move(choice)),
      printer_(to_.json, to_.out, to_.errorLines, choice_.inOrder),
      progress_(to_.errors, choice_.progress && to_.progressShown)
{
    progress_.Show(counts_, tasks_);
}

void TRunOutput::Started(std::size_t index)
{
    for (TRunSink* sink : choice_.alsoTold)
        sink->Started(index);
}

void TRunOutput::Finished(std::size_t index, const TPortOutcome& outcome)
{
    if (to_.logs != nullptr)
        to_.logs->Close(index, to_.json ? OutcomeJson(outcome) : OutcomeLine(outcome));
    progress_.Clear();
    Record(index, outcome);
    printer_.Finished(index, outcome);
    counts_.Add(outcome.kind);
    progress_.Show(counts_, tasks_);
    for (TRunSink* sink : choice_.alsoTold)
        sink->Finished(index, outcome);
}

void TRunOutput::Ended()
{
    progress_.Clear();
    if (choice_.summary)
        to_.errorLines.WriteLine("mt307c: " + counts_.Summary());
    for (TRunSink* sink : choice_.alsoTold)
        sink->Ended();
}

void TRunOutput::Record(std::size_t index, const TPortOutcome& outcome)
{
    if (to_.journal == nullptr || journalFailed_)
        return;
    try {
        to_.journal->Record(outcome, to_.adapters[index]);
    } catch (const EJournalFile& failure) {
        journalFailed_ = true;
        to_.errorLines.WriteLine("mt307c: --journal '" + to_.journalName + "': " + failure.what() +
                                 "; no further line is recorded");
    }
}

namespace {

constexpr int kUsageExitCode = 2;

// The adapter behind each task's port, as the listing describes it: the journal names it.
std::vector<TPortDescription> AdaptersOf(const std::vector<TPortTask>& tasks, const TCommandLine& line)
{
    const std::vector<TPortDescription> listed = MachinePorts(line);
    std::vector<TPortDescription> adapters;
    adapters.reserve(tasks.size());
    for (const TPortTask& task : tasks) {
        const std::string device = DevicePathForPort(task.Opened());
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const TPortDescription& port) { return port.device == device; });
        TPortDescription adapter;
        if (found != listed.end()) {
            adapter = *found;
        } else {
            adapter.name = task.port;
            adapter.device = device;
        }
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

}  // namespace

int RunAndPrint(const std::vector<TPortTask>& tasks, const TCommandLine& line, std::ostream& out, std::ostream& errors,
                const TRunOutputChoice& choice)
{
    const TRunIdentity run = ThisRun();
    std::optional<TPortLogFolder> logFolder;
    std::optional<TJournal> journal;
    try {
        if (line.logDir)
            logFolder.emplace(PathFromUtf8(*line.logDir), run);
    } catch (const EPortLogFolder& failure) {
        errors << "mt307c: --log-dir '" << *line.logDir << "': " << failure.what() << '\n';
        return kUsageExitCode;
    }
    try {
        if (line.journal)
            journal.emplace(OpenJournalFile(PathFromUtf8(*line.journal)), run.Id());
    } catch (const EJournalFile& failure) {
        errors << "mt307c: --journal '" << *line.journal << "': " << failure.what() << '\n';
        return kUsageExitCode;
    }
    std::optional<TRunLogs> logs;
    if (logFolder)
        logs.emplace(*logFolder, tasks.size());

    TLineStream errorLines(errors);
    TTraceLog trace = line.trace ? TTraceLog(errorLines) : TTraceLog();
    TRunOutput output(tasks.size(),
                      {out, errors, errorLines, line.json, ShowsProgress(line.trace), logs ? &*logs : nullptr,
                       journal ? &*journal : nullptr, line.journal.value_or(""),
                       journal ? AdaptersOf(tasks, line) : std::vector<TPortDescription>{}},
                      choice);
    TRunSettings settings;
    settings.trace = line.trace || logs ? &trace : nullptr;
    settings.logs = logs ? &*logs : nullptr;
    settings.interrupted = InterruptionRequested;
    RunOnEveryPort(tasks, settings, output);
    if (InterruptionRequested()) {
        out << std::flush;
        errors << std::flush;
        EndInterruptedRun();
    }
    return output.ExitCode();
}
