/*
 * Draws a text bar on stderr by rewriting one line in place with carriage returns. Drawing starts
 * once a second has passed since construction and then happens at most ten times a second. The
 * destructor also clears the line, so a render that throws leaves no bar in front of its error
 * message.
 */
#include "Progress.h"

#include <iomanip>
#include <iostream>
#include <string>

#if JUCE_WINDOWS
    #include <io.h>
#else
    #include <unistd.h>
#endif

namespace
{
// A render that ends within a second is over before a bar would help.
constexpr double showAfterMs = 1000.0;
constexpr double redrawEveryMs = 100.0;
constexpr size_t barWidth = 40;
// Must cover the longest line update() draws: 11 characters of label, 40 of bar, 2 after it and 4
// of percentage make 57, against 60 blanks.
constexpr size_t lineWidth = barWidth + 20;
} // namespace

Progress::Progress (bool shouldDraw) : enabled (shouldDraw), startMs (juce::Time::getMillisecondCounterHiRes()) {}

Progress::~Progress()
{
    finish();
}

bool Progress::stderrIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

void Progress::update (juce::int64 done, juce::int64 total)
{
    if (! enabled || total <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - startMs < showAfterMs || now - lastDrawMs < redrawEveryMs)
        return;

    lastDrawMs = now;
    const auto fraction = juce::jlimit (0.0, 1.0, static_cast<double> (done) / static_cast<double> (total));
    // Rounds down, so 0.99 fills 39 of 40 cells. The clamp above keeps this within barWidth;
    // otherwise the unsigned subtraction below would wrap around.
    const auto filled = static_cast<size_t> (fraction * static_cast<double> (barWidth));

    std::cerr << "\rrendering [" << std::string (filled, '#') << std::string (barWidth - filled, '.') << "] "
              << std::setw (3) << static_cast<int> (fraction * 100.0) << "%" << std::flush;
    shown = true;
}

void Progress::finish()
{
    if (! shown)
        return;

    std::cerr << '\r' << std::string (lineWidth, ' ') << '\r' << std::flush;
    // Makes a second call harmless: the destructor runs finish() again after render() has called
    // it.
    shown = false;
}
