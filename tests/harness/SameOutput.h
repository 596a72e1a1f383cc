#pragma once

#include "LoadedPlugin.h"

#include <gtest/gtest.h>

// Bit for bit, naming the first sample that differs.
inline void expectSameOutput (const StereoSignal& actual, const StereoSignal& expected)
{
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        ASSERT_EQ (actual[ch].size(), expected[ch].size());

        for (std::size_t t = 0; t < actual[ch].size(); ++t)
            ASSERT_EQ (actual[ch][t], expected[ch][t]) << "channel " << ch << ", sample " << t;
    }
}
