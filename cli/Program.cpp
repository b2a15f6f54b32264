/*
 * Parses the arguments, answers help and version itself with exit code 0, and hands a command to
 * its table row's job, whose return value becomes the exit code. Wrong usage, whether the parser
 * or the job finds it, ends as a message on the error stream and exit code 2.
 */
#include "cli/Program.h"

#include <stdexcept>

#include "cli/Commands.h"
#include "cli/TerminalText.h"

namespace {

constexpr int kUsageExitCode = 2;

int RefuseUsage(const TCommandLineError& error, std::ostream& errors)
{
    errors << "mt307c: " << TerminalText(error.what()) << '\n';
    return kUsageExitCode;
}

}  // namespace

int RunCommand(const TCommandTable& table, const TCommandLine& line, std::ostream& out, std::ostream& errors)
{
    const TCommandRow& row = RowOf(table, line.command);
    // Checked outside the try below, so a table row without a job reaches the caller as an
    // exception and not as an exit code.
    if (!row.job)
        throw std::logic_error("mt307c: " + row.name + " has no job");
    try {
        return row.job(line, out, errors);
    } catch (const TCommandLineError& error) {
        return RefuseUsage(error, errors);  // found once the ports were listed, before any is opened
    }
}

int RunProgram(const TCommandTable& table, const std::vector<std::string>& arguments, std::ostream& out,
               std::ostream& errors)
{
    TCommandLine line;
    try {
        line = ParseCommandLine(table, arguments);
    } catch (const TCommandLineError& error) {
        return RefuseUsage(error, errors);
    }
    switch (line.asked) {
    case TAsked::Help:
        out << UsageText(table);
        return 0;
    case TAsked::Version:
        out << VersionText();
        return 0;
    case TAsked::Command:
        break;
    }
    return RunCommand(table, line, out, errors);
}

int RunProgram(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors)
{
    return RunProgram(CommandTable(), arguments, out, errors);
}
