#pragma once

// What the X server shows, read back without going through JUCE. Kept apart from JUCE's
// headers because Xlib's macros (None, Bool, Status) clash with them.

#include <cstdint>
#include <string>
#include <vector>

namespace XScreen
{
// Bare X servers have no window manager to answer some of the requests JUCE makes when it
// shows a window; an application ignores those errors, and so must a test process.
void ignoreProtocolErrors();

// Opens the display named by $DISPLAY for reading pixels; empty on success, else why not.
std::string connect();

struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb; // 0x00rrggbb, row by row
};

// The screen's pixels in a rectangle, in screen coordinates.
Pixels grab (int x, int y, int width, int height);
} // namespace XScreen
