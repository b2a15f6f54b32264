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

void TPlanProgress::Show(std::size_t done, std::size_t rows, std::size_t failed)
{
    if (!shown_)
        return;
    const std::string text = "apply: " + std::to_string(done) + " of " + std::to_string(rows) + " rows done, " +
                             std::to_string(failed) + " failed";
    // Spaces over what is left of a longer line before: no terminal control sequence is needed,
    // which a Windows console would print as it stands.
    const std::size_t pad = width_ > text.size() ? width_ - text.size() : 0;
    errors_ << '\r' << text << std::string(pad, ' ') << std::flush;
    width_ = text.size();
}

void TPlanProgress::Clear()
{
    if (width_ == 0)
        return;
    errors_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
}
