/*
 * Prepares the logs, journal and trace a line asks for, runs the tasks, and passes each outcome to
 * those places and to the printer. RunAndPrint owns these objects as locals and lends them to
 * TRunOutput, the sink that RunOnEveryPort reports to. The sink is called on RunAndPrint's own
 * thread, so its counts and flags need no lock. A task's index ties its outcome to its log and its
 * adapter, so both must follow the order of the tasks.
 */
#include "cli/RunOutput.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "cli/Journal.h"
#include "cli/LineStream.h"
#include "cli/Outcome.h"
#include "cli/PlanProgress.h"
#include "cli/Platform.h"
#include "cli/PortLog.h"
#include "cli/RunIdentity.h"
#include "cli/TraceLog.h"
#include "cli/Utf8Path.h"
#include "serial/PortDescription.h"

namespace {

// Where a run's output goes; the logs and the journal only where the line asks for them.
struct TRunDestinations {
    // The streams, logs and journal are only borrowed and must outlive the sink.
    std::ostream& out;
    std::ostream& errors;     // where the progress line is drawn
    TLineStream& errorLines;  // every other line of standard error
    bool json = false;
    bool progressShown = false;  // standard error takes a line redrawn in place (ShowsProgress)
    TRunLogs* logs = nullptr;
    TJournal* journal = nullptr;
    std::string journalName = {};             // --journal as given, for its failure's message
    // Empty without a journal; Record indexes it only when there is one.
    std::vector<TPortDescription> adapters = {};  // each task's, named in its journal line
};

// RunAndPrint's sink. The progress line is drawn at once.
class TRunOutput : public TRunSink {
public:
    TRunOutput(std::size_t tasks, TRunDestinations to, TRunOutputChoice choice);

    void Started(std::size_t index) override;
    void Finished(std::size_t index, const TPortOutcome& outcome) override;
    void Ended() override;

    int ExitCode() const { return printer_.ExitCode(); }  // the highest of any task so far

private:
    void Record(std::size_t index, const TPortOutcome& outcome);

    std::size_t tasks_;
    // to_ and choice_ stay declared before printer_ and progress_: members are built in this
    // order, and those two read them after the constructor's parameters have been moved from.
    TRunDestinations to_;
    TRunOutputChoice choice_;
    TOutcomePrinter printer_;
    TPlanProgress progress_;
    TRowCounts counts_;
    bool journalFailed_ = false;  // told once; no line is recorded after it
};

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
    // The log ends with the outcome in the form the line chose for printing, JSON or text.
    if (to_.logs != nullptr)
        to_.logs->Close(index, to_.json ? OutcomeJson(outcome) : OutcomeLine(outcome));
    // Cleared before Record, which may itself write a line to standard error when the journal
    // fails.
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
        // A journal that fails midway does not stop the run or change its exit code, which comes
        // from the printer alone.
        journalFailed_ = true;
        to_.errorLines.WriteLine("mt307c: --journal '" + to_.journalName + "': " + failure.what() +
                                 "; no further line is recorded");
    }
}

constexpr int kUsageExitCode = 2;

// The adapter behind each task's port, as the listing describes it: the journal names it.
std::vector<TPortDescription> AdaptersOf(const std::vector<TPortTask>& tasks, const TCommandLine& line)
{
    const std::vector<TPortDescription> listed = MachinePorts(line);
    std::vector<TPortDescription> adapters;
    adapters.reserve(tasks.size());
    for (const TPortTask& task : tasks) {
        // Compared by the device actually opened, since the task may open another path than its
        // port's name suggests.
        const std::string device = DevicePathForPort(task.Opened());
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&](const TPortDescription& port) { return port.device == device; });
        TPortDescription adapter;
        if (found != listed.end()) {
            adapter = *found;
        } else {
            // A port that is not listed still gets an entry; skipping it would shift the later
            // adapters onto the wrong tasks.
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
    // Taken once, so that the log folder and the journal carry the same run id.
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
    // Opened before any task runs, so that a journal that cannot be used costs no work on a port.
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
    // With --log-dir alone the trace is still handed on, though it was built without the error
    // stream.
    settings.trace = line.trace || logs ? &trace : nullptr;
    settings.logs = logs ? &*logs : nullptr;
    settings.interrupted = InterruptionRequested;
    RunOnEveryPort(tasks, settings, output);
    // Asked again after the run, so Ctrl+C that comes after the last outcome ends the program here
    // too. The streams are flushed first because EndInterruptedRun ends the process, and it is
    // called before this function returns because threads left in an exchange may still use the
    // trace, which is a local.
    if (InterruptionRequested()) {
        out << std::flush;
        errors << std::flush;
        EndInterruptedRun();
    }
    return output.ExitCode();
}
