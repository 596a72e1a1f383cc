// Calls that careless hosts and damaged projects make through the LV2 bundle, one case for each:
// none takes the host down, and none is answered as done when nothing was done.
#include "Lv2Instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct Lv2HostileCall
{
    const char* what;
    void (*check)();
};

// Names the case in test output.
void PrintTo (const Lv2HostileCall& value, std::ostream* out)
{
    *out << value.what;
}

class Lv2HostileCalls : public testing::TestWithParam<Lv2HostileCall>
{
};

TEST_P (Lv2HostileCalls, AnswerWithoutHarm)
{
    GetParam().check();
}

struct StereoBuffers
{
    explicit StereoBuffers (int length, float level = 0.0f)
        : left (static_cast<std::size_t> (length)), right (left.size()), outLeft (left.size()), outRight (left.size())
    {
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            left[i] = level * std::sin (0.031f * static_cast<float> (i));
            right[i] = level * std::sin (0.057f * static_cast<float> (i));
        }
    }

    std::vector<float> left, right, outLeft, outRight;
};

// Several blocks with every value set that shows in the output, the freeze held from the first.
Lv2Instance& configured (Lv2Instance& lv2)
{
    lv2.set ("gain", 100.0f);
    lv2.set ("blur", 30.0f);
    lv2.set ("freeze", 1.0f);
    lv2.activate();
    return lv2;
}

// An input the host never connected reads as silence: the output is what silent inputs give.
void audioInputsNeverConnected()
{
    Lv2Instance unconnected (sampleRate, blockSize), silent (sampleRate, blockSize);
    configured (unconnected);
    configured (silent);

    for (int block = 0; block < 8; ++block)
    {
        StereoBuffers a (blockSize), b (blockSize);
        unconnected.run (nullptr, nullptr, a.outLeft.data(), a.outRight.data(), blockSize);
        silent.run (b.left.data(), b.right.data(), b.outLeft.data(), b.outRight.data(), blockSize);
        ASSERT_EQ (a.outLeft, b.outLeft);
        ASSERT_EQ (a.outRight, b.outRight);
    }
}

// Outputs the host never connected are skipped; once connected they carry the output again.
void audioOutputsNeverConnected()
{
    Lv2Instance lv2 (sampleRate, blockSize);
    configured (lv2);
    StereoBuffers buffers (blockSize, 0.5f);

    for (int block = 0; block < 4; ++block)
        lv2.run (buffers.left.data(), buffers.right.data(), nullptr, nullptr, blockSize);

    for (int block = 0; block < 4; ++block)
        lv2.run (buffers.left.data(), buffers.right.data(), buffers.outLeft.data(), buffers.outRight.data(), blockSize);

    EXPECT_TRUE (std::any_of (buffers.outLeft.begin(), buffers.outLeft.end(), [] (float s) { return s != 0.0f; }));
}

// No port connected at all, control ports included: run() comes back.
void everyPortNeverConnected()
{
    Lv2Instance lv2 (sampleRate, blockSize, Lv2Instance::ControlPorts::neverConnected);
    lv2.activate();

    for (int block = 0; block < 4; ++block)
        lv2.runUnconnected (blockSize);
}

// A state string that is not one the plug-in wrote is answered with an error, before anything
// is allocated for it, and changes nothing. Among them: counts that are negative or overflow,
// a count far beyond its characters, no count or no characters, and whole encodings of bytes
// that are no state of the plug-in (nothing, and a real state with its first byte changed).
void stateStringsThatAreNoState()
{
    Lv2Instance source (sampleRate, blockSize);
    source.set ("gain", 80.0f);
    source.set ("shift", 5.0f);
    StereoBuffers buffers (blockSize);
    source.activate();
    source.run (buffers.left.data(), buffers.right.data(), buffers.outLeft.data(), buffers.outRight.data(), blockSize);
    const auto whole = source.saveStateString();
    const auto dot = whole.find ('.');
    ASSERT_NE (dot, std::string::npos) << whole;

    // The first character after the dot holds the first six bits of "VC2!".
    auto otherMagic = whole;
    otherMagic[dot + 1] = otherMagic[dot + 1] == 'A' ? 'B' : 'A';

    const std::string texts[] = {
        "-1.AAAA",
        "-1.",
        "3000000000.AAAA",
        "99999999999999999999.AAAA",
        "100000000.AAAA",
        "",
        ".",
        "hello",
        "0.AAAA",
        "12.",
        "0.",
        "+4.AAAAAA",
        " 4.AAAAAA",
        "4.AAA AA",
        whole.substr (0, whole.size() - 1),
        whole + "A",
        otherMagic,
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        Lv2Instance lv2 (sampleRate, blockSize);
        lv2.restoreStateString (whole);
        const auto before = lv2.saveStateString();
        EXPECT_NE (lv2.restoreStateString (text), LV2_STATE_SUCCESS);
        EXPECT_EQ (lv2.saveStateString(), before);
    }

    Lv2Instance restored (sampleRate, blockSize);
    EXPECT_EQ (restored.restoreStateString (whole), LV2_STATE_SUCCESS);
    EXPECT_EQ (restored.saveStateString(), whole);
}

// LV2 lets instantiate() fail: at a rate no audio runs at it does, and the host makes no instance.
void sampleRatesNoAudioRunsAt()
{
    for (const auto rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1.0e12 })
    {
        SCOPED_TRACE (rate);
        EXPECT_THROW (Lv2Instance (rate, blockSize), std::runtime_error);
    }
}

INSTANTIATE_TEST_SUITE_P (Lv2HostileHost, Lv2HostileCalls,
                          testing::Values (Lv2HostileCall { "AudioInputsNeverConnected", audioInputsNeverConnected },
                                           Lv2HostileCall { "AudioOutputsNeverConnected", audioOutputsNeverConnected },
                                           Lv2HostileCall { "EveryPortNeverConnected", everyPortNeverConnected },
                                           Lv2HostileCall { "StateStringsThatAreNoState", stateStringsThatAreNoState },
                                           Lv2HostileCall { "SampleRatesNoAudioRunsAt", sampleRatesNoAudioRunsAt }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });
} // namespace
