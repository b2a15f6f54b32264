// The run's output in the program's own process, heard as a further sink (a station's table)
// hears it: each task after its lines are out, with the outcome they show, and the run's end
// after the summary.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/RunOutput.h"

namespace {

// The sink looks at both output streams at the moment it is called, which shows the order of
// printing and telling; a look after the run could not. The test hands it to RunAndPrint with
// three tasks that need no device, then checks that nothing went untold. It keeps references, so
// the streams must outlive it.
class TAfterOutput : public TRunSink {
public:
    TAfterOutput(const std::ostringstream& out, const std::ostringstream& errors) : out_(out), errors_(errors) {}

    void Started(std::size_t index) override { started.push_back(index); }
    // The task's line has to be the last thing in the output, so no other task may print between
    // that line and this call.
    void Finished(std::size_t index, const TPortOutcome& outcome) override
    {
        EXPECT_TRUE(out_.str().ends_with(OutcomeLine(outcome) + "\n")) << "not printed yet: " << OutcomeLine(outcome);
        told.emplace(index, outcome);
    }
    void Ended() override
    {
        EXPECT_TRUE(errors_.str().ends_with("mt307c: apply: 3 rows: 2 ok, 0 unchanged, 1 failed, 0 interrupted\n"))
            << errors_.str();
        ended = true;
    }

    std::vector<std::size_t> started;
    std::map<std::size_t, TPortOutcome> told;
    bool ended = false;

private:
    const std::ostringstream& out_;
    const std::ostringstream& errors_;
};

TEST(RunOutput, AFurtherSinkHearsEachRowOncePrintedAndTheEndAfterTheSummary)
{
    std::vector<TPortTask> tasks;
    for (int i = 0; i < 3; ++i) {
        TPortTask task{"fake" + std::to_string(i), [i](TPortSession&) {
                           TPortOutcome outcome;
                           // Row 1 alone fails, which gives the summary's 2 ok and 1 failed, and
                           // the exit code 1.
                           outcome.kind = i == 1 ? TOutcomeKind::ModuleFailed : TOutcomeKind::Ok;
                           outcome.message = "row " + std::to_string(i);
                           return outcome;
                       }};
        // Plan lines run 2, 3, 4 against indexes 0, 1, 2. The task's function leaves planLine
        // unset, so the outcome must get it from the task.
        task.planLine = i + 2;
        task.requested = TModuleFields{418500000, 10, 9600};
        tasks.push_back(std::move(task));
    }
    std::ostringstream out, errors;
    TAfterOutput after(out, errors);
    const int code = RunAndPrint(tasks, TCommandLine{}, out, errors, {.summary = true, .alsoTold = {&after}});

    EXPECT_EQ(code, 1);
    EXPECT_EQ(after.started.size(), tasks.size());
    ASSERT_EQ(after.told.size(), tasks.size());
    for (const auto& [index, outcome] : after.told) {
        EXPECT_EQ(outcome.planLine, tasks[index].planLine);
        EXPECT_EQ(outcome.message, "row " + std::to_string(index));
    }
    EXPECT_TRUE(after.ended);
}

}  // namespace
