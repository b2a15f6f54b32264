#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a soak run did and found, the Linux soak's and the Windows one's under Wine alike; each
// adds what only it counts.
struct TSoakTally {
    static constexpr std::size_t kWrongExamplesKept = 10;

    int operations = 0;
    std::map<std::string, int> outcomes;  // status text, or the serial layer's message
    std::map<std::string, int> faults;    // faults injected, reopens of the line included
    int wrongOutcomes = 0;                // outcomes that contradict what the module did
    std::vector<std::string> wrongExamples;  // the first few

    void NoteWrong(std::string example)
    {
        ++wrongOutcomes;
        if (wrongExamples.size() < kWrongExamplesKept)
            wrongExamples.push_back(std::move(example));
    }
};

inline void PrintTally(const char* title, const std::map<std::string, int>& tally)
{
    std::printf("%s:\n", title);
    for (const auto& [name, count] : tally)
        std::printf("  %7d  %s\n", count, name.c_str());
}

// The report's head: what ran, how long, its outcomes and faults, and what went wrong.
inline void PrintSoakTally(const char* program, const TSoakTally& tally, long long seed, double seconds)
{
    std::printf("%s: %d operations, seed %lld, %.1f s\n", program, tally.operations, seed, seconds);
    PrintTally("outcomes", tally.outcomes);
    PrintTally("faults injected", tally.faults);
    std::printf("wrong outcomes: %d\n", tally.wrongOutcomes);
    for (const auto& example : tally.wrongExamples)
        std::printf("  %s\n", example.c_str());
}
