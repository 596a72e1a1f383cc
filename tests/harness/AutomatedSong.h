#pragma once

#include "LoadedPlugin.h"

#include <vector>

// Points at odd samples, in time order, after whatever values a test starts from: freeze on, a
// shift that moves on two neighbouring samples, blur and mix while holding, a bypass over the
// held sound, freeze off and on again inside one block of 4096, and a point on a block's first
// sample (24576 = 6 × 4096).
inline std::vector<Automation> automatedSong (std::vector<Automation> startValues)
{
    for (const auto& point : std::vector<Automation> {
             { 3001, "Freeze", 1.0 },
             { 7777, "Shift", 0.9 },
             { 7778, "Shift", 0.1 },
             { 9999, "Blur", 0.7 },
             { 12345, "Bypass", 1.0 },
             { 13001, "Mix", 0.3 },
             { 17001, "Bypass", 0.0 },
             { 20483, "Freeze", 0.0 },
             { 21011, "Mix", 1.0 },
             { 23000, "Freeze", 1.0 },
             { 24576, "Shift", 0.6 },
             { 26003, "Blur", 0.0 },
         })
        startValues.push_back (point);

    return startValues;
}
