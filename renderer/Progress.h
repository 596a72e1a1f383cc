#pragma once

#include <juce_core/juce_core.h>

/** A progress bar on stderr for renders long enough to need one. */
class Progress
{
public:
    /** A disabled bar draws nothing (quiet runs, or stderr not a terminal). */
    explicit Progress (bool enabled);
    ~Progress();

    void update (juce::int64 done, juce::int64 total);

    /** Clears the bar's line, so what follows starts on a clean line. */
    void finish();

    /** True when stderr is a terminal a bar can be drawn on. */
    static bool stderrIsTerminal();

private:
    bool enabled;
    bool shown = false;
    double startMs;
    double lastDrawMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (Progress)
};
