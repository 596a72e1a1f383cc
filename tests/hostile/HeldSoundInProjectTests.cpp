// A frozen sound saved with the song: the state a holding plug-in saves, restored as a host
// reopens a project, and damaged copies of it, through IComponent::setState and getState.
#include "LoadedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace
{
using Bytes = std::vector<char>;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// A held sound at full level, well after its capture at the first hop past 9000 samples; a
// whole number of hops, so that a saved instance's next hop and a new instance's first hop fall
// on the same sample.
constexpr long long playedBeforeSaving = 48 * blockSize;
constexpr long long playedAfterSaving = 16 * blockSize;
constexpr int frameSize = 2048;

const std::vector<std::pair<std::string, double>> holdSettings { { "Mix", 1.0 }, { "Blur", 0.3 }, { "Shift", 0.75 } };

StereoSignal chord (long long length)
{
    StereoSignal signal { std::vector<float> (static_cast<std::size_t> (length)), std::vector<float> (static_cast<std::size_t> (length)) };

    for (std::size_t t = 0; t < signal[0].size(); ++t)
    {
        const auto x = static_cast<float> (t);
        signal[0][t] = 0.3f * std::sin (0.0313f * x) + 0.2f * std::sin (0.0469f * x) + 0.1f * std::sin (0.0627f * x);
        signal[1][t] = 0.3f * std::sin (0.0394f * x) + 0.2f * std::sin (0.0591f * x);
    }

    return signal;
}

StereoSignal silence (long long length)
{
    return { std::vector<float> (static_cast<std::size_t> (length)), std::vector<float> (static_cast<std::size_t> (length)) };
}

double peak (const StereoSignal& signal, std::size_t from)
{
    double result = 0.0;

    for (const auto& channel : signal)
        for (std::size_t t = from; t < channel.size(); ++t)
            result = std::max (result, std::abs (static_cast<double> (channel[t])));

    return result;
}

// A plug-in that has held a chord for a while, switched on at sample 9000 as a user would.
struct Holding : LoadedPlugin
{
    Holding()
    {
        plugin.applySettings (holdSettings);
        plugin.startProcessing (sampleRate, blockSize);
        render (chord (playedBeforeSaving), blockSize, { { 9000, "Freeze", 1.0 } });
    }
};

// The XML text inside a saved state's "VC2!" block, and a block around a text.
std::string xmlTextOf (const Bytes& state)
{
    std::uint32_t length = 0;

    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t> (static_cast<unsigned char> (state[static_cast<std::size_t> (4 + i)])) << (8 * i);

    return std::string (state.data() + 8, length);
}

Bytes xmlBlock (const std::string& text)
{
    Bytes bytes { 'V', 'C', '2', '!' };

    for (int i = 0; i < 4; ++i)
        bytes.push_back (static_cast<char> ((text.size() >> (8 * i)) & 0xff));

    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

// The value of an attribute of the held sound's element, and the text with that value replaced.
std::size_t attributeValueAt (const std::string& text, const std::string& attribute)
{
    const auto at = text.find (" " + attribute + "=\"", text.find ("<HELD "));
    EXPECT_NE (at, std::string::npos) << attribute;
    return at + attribute.size() + 3;
}

std::string attributeValue (const std::string& text, const std::string& attribute)
{
    const auto start = attributeValueAt (text, attribute);
    return text.substr (start, text.find ('"', start) - start);
}

std::string withAttributeValue (std::string text, const std::string& attribute, const std::string& value)
{
    const auto start = attributeValueAt (text, attribute);
    return text.replace (start, text.find ('"', start) - start, value);
}

constexpr const char* base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::vector<float> decodeFloats (const std::string& text)
{
    std::vector<unsigned char> bytes;
    std::uint32_t bits = 0;
    int count = 0;

    for (const char c : text)
    {
        if (c == '=')
            break;

        bits = (bits << 6) | static_cast<std::uint32_t> (std::strchr (base64Alphabet, c) - base64Alphabet);

        if ((count += 6) >= 8)
            bytes.push_back (static_cast<unsigned char> (bits >> (count -= 8)));
    }

    std::vector<float> floats (bytes.size() / 4);
    std::memcpy (floats.data(), bytes.data(), floats.size() * 4);
    return floats;
}

std::string encodeFloats (const std::vector<float>& floats)
{
    std::vector<unsigned char> bytes (floats.size() * 4);
    std::memcpy (bytes.data(), floats.data(), bytes.size());
    std::string text;

    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        std::uint32_t group = static_cast<std::uint32_t> (bytes[i]) << 16;
        group |= i + 1 < bytes.size() ? static_cast<std::uint32_t> (bytes[i + 1]) << 8 : 0;
        group |= i + 2 < bytes.size() ? static_cast<std::uint32_t> (bytes[i + 2]) : 0;

        for (std::size_t j = 0; j < 4; ++j)
            text += i + j <= bytes.size() ? base64Alphabet[(group >> (18 - 6 * j)) & 63] : '=';
    }

    return text;
}

// The saved data's layout: both channels' bins, then phase steps, powers and phases.
constexpr std::size_t numBins = 1025;
constexpr std::size_t stepsAt = 4 * numBins, powersAt = 5 * numBins, phasesAt = 6 * numBins;

bool holdsASound (const Bytes& state)
{
    return xmlTextOf (state).find ("<HELD ") != std::string::npos;
}

// Saved while holding, restored into a new instance that plays on from silence: once the frames
// from before the save have left the output, it plays what the saved instance plays, to the bit.
TEST (HeldState, ASavedHoldPlaysOnInANewInstanceExactlyAsInTheOldOne)
{
    Holding saver;
    const auto state = saver.plugin.state();
    ASSERT_TRUE (holdsASound (state));
    const auto continuation = saver.render (silence (playedAfterSaving), blockSize);

    LoadedPlugin restored;
    restored.setState (state);
    EXPECT_EQ (restored.normalisedValue ("Freeze"), 1.0);
    EXPECT_EQ (restored.plugin.state(), state) << "saved again before any audio, the state is the same";

    restored.plugin.startProcessing (sampleRate, blockSize);
    const auto output = restored.render (silence (playedAfterSaving), blockSize);

    EXPECT_GT (peak (output, frameSize), 0.05) << "the chord sounds";

    for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t t = frameSize; t < output[ch].size(); ++t)
            ASSERT_EQ (output[ch][t], continuation[ch][t]) << "channel " << ch << ", sample " << t;
}

// Hosts switch processing off and on, and re-activate, on transport and device changes: at the
// same rate the hold goes on exactly as if nothing had happened, the frames already in the output
// included.
TEST (HeldState, AHoldSurvivesTheHostStoppingAndRestartingProcessing)
{
    Holding uninterrupted;
    const auto reference = uninterrupted.render (silence (2 * playedAfterSaving), blockSize);

    Holding holding;
    holding.plugin.processor->setProcessing (false);
    holding.plugin.processor->setProcessing (true);
    const auto afterSwitch = holding.render (silence (playedAfterSaving), blockSize);

    holding.plugin.stopProcessing();
    EXPECT_TRUE (holdsASound (holding.plugin.state())) << "deactivated, it still holds";
    holding.plugin.startProcessing (sampleRate, 4 * blockSize);
    const auto afterReactivation = holding.render (silence (playedAfterSaving), blockSize);

    EXPECT_GT (peak (reference, 0), 0.05);

    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const auto half = static_cast<std::size_t> (playedAfterSaving);
        EXPECT_TRUE (std::equal (afterSwitch[ch].begin(), afterSwitch[ch].end(), reference[ch].begin()));
        EXPECT_TRUE (std::equal (afterReactivation[ch].begin(), afterReactivation[ch].end(), reference[ch].begin() + long (half)));
    }

    EXPECT_TRUE (holdsASound (holding.plugin.state()));
}

TEST (HeldState, NothingHeldSavesNoSoundAndFreezeOffDropsOne)
{
    LoadedPlugin idle;
    idle.plugin.applySettings ({ { "Freeze", 1.0 } });
    EXPECT_FALSE (holdsASound (idle.plugin.state())) << "switched on, but nothing captured yet";

    Holding released;
    released.render (chord (blockSize), blockSize, { { 0, "Freeze", 0.0 } });
    EXPECT_FALSE (holdsASound (released.plugin.state()));

    // A held state with the switch off: the frame is not taken.
    const auto text = xmlTextOf (Holding().plugin.state());
    const auto freezeAt = text.find ("id=\"freeze\" value=\"") + 19;
    auto switchedOff = text;
    switchedOff.replace (freezeAt, text.find ('"', freezeAt) - freezeAt, "0");

    LoadedPlugin restored;
    restored.setState (xmlBlock (switchedOff));
    EXPECT_EQ (restored.normalisedValue ("Freeze"), 0.0);
    EXPECT_FALSE (holdsASound (restored.plugin.state()));
    restored.plugin.startProcessing (sampleRate, blockSize);
    EXPECT_EQ (peak (restored.render (silence (playedAfterSaving), blockSize), 0), 0.0);
}

// A held sound that is not whole is passed over: the parameters restore, the switch is on, and
// nothing is held until the next capture.
TEST (HeldState, ADamagedHeldSoundIsIgnoredAndTheParametersRestore)
{
    const auto text = xmlTextOf (Holding().plugin.state());
    const auto data = attributeValue (text, "data");
    const auto floats = decodeFloats (data);
    ASSERT_EQ (floats.size(), 7 * numBins);

    const auto withFloats = [&] (std::size_t from, std::size_t to, float value) {
        auto changed = floats;
        std::fill (changed.begin() + static_cast<std::ptrdiff_t> (from), changed.begin() + static_cast<std::ptrdiff_t> (to), value);
        return withAttributeValue (text, "data", encodeFloats (changed));
    };
    const auto withFloat = [&] (std::size_t index, float value) { return withFloats (index, index + 1, value); };
    ASSERT_EQ (withFloat (0, floats[0]), text) << "the test's own base64 writes what the plug-in wrote";

    const auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* what;
        std::string text;
    } damaged[] = {
        { "truncated", withAttributeValue (text, "data", data.substr (0, data.size() - 4)) },
        { "one float too many", withAttributeValue (text, "data", encodeFloats ([&] { auto more = floats; more.push_back (0.0f); return more; }())) },
        { "not base64", withAttributeValue (text, "data", "*" + data.substr (1)) },
        { "a later version", withAttributeValue (text, "version", "2") },
        { "no data", withAttributeValue (text, "data", "") },
        { "a NaN bin", withFloat (17, nan) },
        { "an infinite phase step", withFloat (stepsAt + 3, inf) },
        { "a NaN power", withFloat (powersAt + 1024, nan) },
        { "a huge bin", withFloat (2 * numBins + 5, 1e12f) },
        { "a negative phase step", withFloat (stepsAt, -0.5f) },
        { "a negative power", withFloat (powersAt + 9, -1.0f) },
        { "an unwrapped phase", withFloat (phasesAt + 500, 3.5f) },
        { "every bin at the largest magnitude, in phase", withFloats (0, stepsAt, 0x1p31f) },
        { "one channel's bins louder than any capture", withFloats (2 * numBins, 2 * numBins + 2400, 0x1p30f) },
    };

    for (const auto& state : damaged)
    {
        SCOPED_TRACE (state.what);
        LoadedPlugin restored;
        restored.setState (xmlBlock (state.text));
        EXPECT_EQ (restored.normalisedValue ("Freeze"), 1.0);
        EXPECT_FLOAT_EQ (static_cast<float> (restored.normalisedValue ("Shift")), 0.75f);
        EXPECT_FLOAT_EQ (static_cast<float> (restored.normalisedValue ("Blur")), 0.3f);
        EXPECT_EQ (restored.normalisedValue ("Mix"), 1.0);
        EXPECT_FALSE (holdsASound (restored.plugin.state()));
    }

    LoadedPlugin whole;
    whole.setState (xmlBlock (text));
    EXPECT_TRUE (holdsASound (whole.plugin.state())) << "the undamaged text holds";
}

// A damaged held sound, or one of a later version, placed before a whole one hides nothing: the
// whole one is held.
TEST (HeldState, TheFirstWholeHeldSoundIsTaken)
{
    const auto text = xmlTextOf (Holding().plugin.state());
    const auto heldAt = text.find ("<HELD ");
    const auto data = attributeValue (text, "data");
    const struct
    {
        const char* what;
        std::string before;
    } firsts[] = {
        { "a truncated one", "<HELD version=\"1\" data=\"" + data.substr (0, 400) + "\"/>" },
        { "one of a later version", "<HELD version=\"2\" data=\"" + data.substr (0, 400) + "\" format=\"f16\"/>" },
        { "one without data", "<HELD version=\"1\"/>" },
    };

    for (const auto& first : firsts)
    {
        SCOPED_TRACE (first.what);
        auto twoHeld = text;
        twoHeld.insert (heldAt, first.before);
        LoadedPlugin restored;
        EXPECT_EQ (restored.setState (xmlBlock (twoHeld)), Steinberg::kResultTrue);
        const auto saved = xmlTextOf (restored.plugin.state());
        ASSERT_TRUE (saved.find ("<HELD ") != std::string::npos);
        EXPECT_EQ (attributeValue (saved, "data"), data);
    }
}

// A state with the switch on and no whole held sound, restored into an instance that holds one:
// the old sound goes, and the instance plays on exactly as a new one restored from the same
// state, capturing the next full frame.
TEST (HeldState, ARestoreWithoutAHeldSoundPlaysAsInANewInstance)
{
    auto text = xmlTextOf (Holding().plugin.state());
    const auto heldAt = text.find ("<HELD ");
    text.erase (heldAt, text.find ("/>", heldAt) + 2 - heldAt);
    const auto state = xmlBlock (text);
    const auto input = chord (playedAfterSaving);

    Holding holding;
    EXPECT_EQ (holding.setState (state), Steinberg::kResultTrue);
    EXPECT_FALSE (holdsASound (holding.plugin.state())) << "nothing held until the next capture";

    LoadedPlugin fresh;
    fresh.setState (state);
    fresh.plugin.startProcessing (sampleRate, blockSize);

    const auto expected = fresh.render (input, blockSize);
    const auto output = holding.render (input, blockSize);

    for (std::size_t ch = 0; ch < 2; ++ch)
        for (std::size_t t = 0; t < output[ch].size(); ++t)
            ASSERT_EQ (output[ch][t], expected[ch][t]) << "channel " << ch << ", sample " << t;

    EXPECT_TRUE (holdsASound (holding.plugin.state())) << "the next frame was captured";
}

// What a held state costs a project: the parameters' few hundred bytes, and 38 KiB of sound.
TEST (HeldState, AHeldStateIsUnder40KiB)
{
    const auto state = Holding().plugin.state();
    const auto text = xmlTextOf (state);
    EXPECT_EQ (attributeValue (text, "data").size(), 38268u);
    EXPECT_LT (state.size(), 40u * 1024u);
    std::printf ("a state holding a sound: %zu bytes, its XML %zu\n", state.size(), text.size());
}
} // namespace
