/*
 * Tallies how a plan's rows ended and keeps a single progress line up to date by overwriting it.
 * Show and Summary both read the counts that Add collects.
 */
#include "cli/PlanProgress.h"

#include <cstdlib>
#include <string_view>

#include "cli/Platform.h"

bool ShowsProgress(bool trace)
{
    if (trace)
        return false;
    const char* seam = std::getenv("MT307C_TEST_ERRORS_ON_TERMINAL");
    return (seam != nullptr && std::string_view(seam) == "1") || StandardErrorIsTerminal();
}

void TRowCounts::Add(TOutcomeKind kind)
{
    switch (kind) {
    case TOutcomeKind::Ok: ++ok; return;
    case TOutcomeKind::Unchanged: ++unchanged; return;
    // These three share one count. Done() sums the four counts, so a row must be added just once.
    case TOutcomeKind::ModuleFailed:
    case TOutcomeKind::PortFailed:
    case TOutcomeKind::Mismatch: ++failed; return;
    case TOutcomeKind::Interrupted: ++interrupted; return;
    }
}

std::string TRowCounts::Summary() const
{
    return "apply: " + std::to_string(Done()) + " rows: " + std::to_string(ok) + " ok, " + std::to_string(unchanged) +
           " unchanged, " + std::to_string(failed) + " failed, " + std::to_string(interrupted) + " interrupted";
}

void TPlanProgress::Show(const TRowCounts& counts, std::size_t rows)
{
    if (!shown_)
        return;
    const std::string text = "apply: " + std::to_string(counts.Done()) + " of " + std::to_string(rows) +
                             " rows done, " + std::to_string(counts.failed) + " failed";
    // Spaces over what is left of a longer line before: no terminal control sequence is needed,
    // which a Windows console would print as it stands.
    const std::size_t pad = width_ > text.size() ? width_ - text.size() : 0;
    // With 40 characters standing and 38 to write, 2 spaces follow the text.
    errors_ << '\r' << text << std::string(pad, ' ') << std::flush;
    // The padding is left out, since those cells are already blank.
    width_ = text.size();
}

void TPlanProgress::Clear()
{
    // A second call prints nothing, so the destructor can call this again after an earlier
    // Clear().
    if (width_ == 0)
        return;
    errors_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
}
