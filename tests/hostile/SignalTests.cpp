// Bad numbers from the host on the audio path: samples that are not finite, and parameter
// values that are not. Each run is compared with the same run with the bad numbers taken out.
#include "LoadedPlugin.h"
#include "SameOutput.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr long long length = 48000;

StereoSignal renderInBlocks (const StereoSignal& input, const std::vector<Automation>& automation)
{
    return renderFresh (input, sampleRate, { blockSize }, automation);
}

// Freeze on mid-way, so that the capture happens while bad samples are in the frame; the
// shift and blur make the held sound move through every bin.
const std::vector<Automation> freezeWithShiftAndBlur {
    { 0, "Mix", 1.0 }, { 0, "Blur", 0.3 }, { 0, "Shift", 0.75 }, { 9000, "Freeze", 1.0 }, { 40000, "Freeze", 0.0 }
};

// A sample that is not finite is silence to the plug-in, in that channel only: the output is
// the output of the same input with zeros there, from the first sample on.
TEST (HostileHost, SamplesThatAreNotFiniteAreSilence)
{
    const auto clean = music (length);
    auto zeroed = clean;
    auto hostile = clean;

    const struct
    {
        int channel;
        long long sample;
        float value;
    } bad[] = {
        { 1, 8800, std::numeric_limits<float>::quiet_NaN() },
        { 0, 8900, std::numeric_limits<float>::infinity() },
        { 1, 20000, -std::numeric_limits<float>::infinity() },
        { 0, 30000, -std::numeric_limits<float>::quiet_NaN() },
    };

    for (const auto& b : bad)
    {
        hostile[static_cast<std::size_t> (b.channel)][static_cast<std::size_t> (b.sample)] = b.value;
        zeroed[static_cast<std::size_t> (b.channel)][static_cast<std::size_t> (b.sample)] = 0.0f;
    }

    expectSameOutput (renderInBlocks (hostile, freezeWithShiftAndBlur), renderInBlocks (zeroed, freezeWithShiftAndBlur));
}

struct BadValue
{
    const char* what;
    const char* title;
    long long sample;
    double value;
    double valueBefore;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo (const BadValue& value, std::ostream* out)
{
    *out << value.what;
}

class ParameterValues : public testing::TestWithParam<BadValue>
{
};

// A value that is not finite for one block, the value before it again in the next, changes
// nothing: the parameter keeps its last value, for the sound and for the host.
TEST_P (ParameterValues, NotFiniteForOneBlockChangesNothing)
{
    const auto& bad = GetParam();
    const auto input = music (length);

    auto hostile = freezeWithShiftAndBlur;
    hostile.push_back ({ bad.sample, bad.title, bad.value });
    hostile.push_back ({ bad.sample + blockSize, bad.title, bad.valueBefore });

    expectSameOutput (renderInBlocks (input, hostile), renderInBlocks (input, freezeWithShiftAndBlur));

    LoadedPlugin loaded;
    const auto before = loaded.normalisedValue (bad.title);
    loaded.plugin.controller->setParamNormalized (loaded.plugin.parameterId (bad.title), bad.value);
    loaded.plugin.applySettings ({ { bad.title, bad.value } });
    EXPECT_EQ (loaded.normalisedValue (bad.title), before);
    EXPECT_EQ (loaded.plugin.state(), LoadedPlugin().plugin.state());
}

constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (HostileHost, ParameterValues,
                          testing::Values (BadValue { "MixNaNWhileLive", "Mix", 4000, nan, 1.0 },
                                           BadValue { "MixNaNWhileHolding", "Mix", 20000, nan, 1.0 },
                                           BadValue { "ShiftNaNWhileHolding", "Shift", 20000, nan, 0.75 },
                                           BadValue { "BlurNaNWhileHolding", "Blur", 20000, nan, 0.3 },
                                           BadValue { "FreezeNaNWhileHolding", "Freeze", 20000, nan, 1.0 },
                                           BadValue { "ShiftInfinite", "Shift", 20000, infinity, 0.75 },
                                           BadValue { "MixMinusInfinite", "Mix", 4000, -infinity, 1.0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });
} // namespace
