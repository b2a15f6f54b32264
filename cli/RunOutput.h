#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/LineStream.h"
#include "cli/Outcome.h"
#include "cli/PlanProgress.h"
#include "cli/PortRunner.h"
#include "cli/RunSink.h"
#include "serial/PortDescription.h"

class TJournal;
class TRunLogs;

// What a command's run shows beyond each outcome's lines (apply: all of it).
struct TRunOutputChoice {
    bool inOrder = false;   // readable lines in the tasks' order too, not as each ends
    bool progress = false;  // the rows' progress line, where standard error shows one
    bool summary = false;   // the rows counted on standard error after the last
    std::vector<TRunSink*> alsoTold = {};  // hear the run after the output, each task once printed
};

// Where a run's output goes; the logs and the journal only where the line asks for them.
struct TRunDestinations {
    std::ostream& out;
    std::ostream& errors;     // where the progress line is drawn
    TLineStream& errorLines;  // every other line of standard error
    bool json = false;
    bool progressShown = false;  // standard error takes a line redrawn in place (ShowsProgress)
    TRunLogs* logs = nullptr;
    TJournal* journal = nullptr;
    std::string journalName = {};             // --journal as given, for its failure's message
    std::vector<TPortDescription> adapters = {};  // each task's, named in its journal line
};

// A run's output, which takes each finished task once: its log's outcome line, its journal
// line, then its printed lines (TOutcomePrinter) with the progress line cleared before and
// redrawn after. The progress line is drawn at once; the summary follows the last task.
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
    TRunDestinations to_;
    TRunOutputChoice choice_;
    TOutcomePrinter printer_;
    TPlanProgress progress_;
    TRowCounts counts_;
    bool journalFailed_ = false;  // told once; no line is recorded after it
};

// RunOnEveryPort with the line's output (TRunOutput): each outcome printed as it ends, the
// trace on `errors` with --trace, a log per port with --log-dir and a line per port in the
// journal with --journal. A log folder or journal that cannot be used is wrong usage before any
// port is opened. Returns the highest exit code of the tasks; after Ctrl+C it ends the program
// once every line is out.
int RunAndPrint(const std::vector<TPortTask>& tasks, const TCommandLine& line, std::ostream& out, std::ostream& errors,
                const TRunOutputChoice& choice = {});
