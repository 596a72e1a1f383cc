#pragma once

// Runs random call sequences, each from a seed of its own, one after another for a time, until
// one fails, and prints the totals. The time and the first seed have defaults that a longer run
// changes through two environment variables.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct CallSequenceRun
{
    const char* secondsVariable;
    const char* seedVariable;
    std::uint64_t defaultSeed;
    double defaultSeconds = 10.0;
};

// runSequence (seed) makes one sequence and returns the number of calls it made.
template <typename RunSequence>
void runCallSequences (const CallSequenceRun& run, RunSequence&& runSequence)
{
    const auto fromEnvironment = [] (const char* name, double fallback) {
        const auto* text = std::getenv (name);
        return text != nullptr ? std::atof (text) : fallback;
    };
    const auto seconds = fromEnvironment (run.secondsVariable, run.defaultSeconds);
    const auto seed = static_cast<std::uint64_t> (fromEnvironment (run.seedVariable, static_cast<double> (run.defaultSeed)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    long long sequences = 0, calls = 0;

    while (std::chrono::steady_clock::now() < end && ! testing::Test::HasFailure())
    {
        SCOPED_TRACE ("sequence " + std::to_string (sequences) + " of seed " + std::to_string (seed));
        calls += runSequence (seed + static_cast<std::uint64_t> (sequences));
        ++sequences;
    }

    std::printf ("seed %llu: %lld sequences, %lld calls in %.0f s\n", static_cast<unsigned long long> (seed), sequences, calls, seconds);
}
