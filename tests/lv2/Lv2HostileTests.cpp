// Calls that careless hosts and damaged projects make through the LV2 bundle, one case for each:
// none takes the host down, and none is answered as done when nothing was done.
#include "Lv2Instance.h"

#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// An object's last property, whose value of valueSize bytes ends the object.
LV2_Atom_Property_Body& lastProperty (LV2_Atom_Object& object, std::size_t valueSize)
{
    auto* end = reinterpret_cast<char*> (&object.body) + object.atom.size;
    const auto paddedValue = (valueSize + 7) & ~std::size_t { 7 };
    return *reinterpret_cast<LV2_Atom_Property_Body*> (end - paddedValue - sizeof (LV2_Atom_Property_Body));
}

using Damage = std::function<void (LV2_Atom_Object& position)>;

// Two hosts, one sending the positions `sent` (damaged as given) and the other `meant`, each
// moving the frame on by a block per run, the freeze held from the first block: the same output
// shows that the plug-in read what it was sent as what was meant.
void readsAs (const std::vector<Lv2Instance::PositionField>& sent, const std::vector<Lv2Instance::PositionField>& meant, const Damage& damage = {})
{
    Lv2Instance a (sampleRate, blockSize), b (sampleRate, blockSize);
    configured (a);
    configured (b);

    for (int block = 0; block < 12; ++block)
    {
        const auto moved = [block] (std::vector<Lv2Instance::PositionField> fields) {
            for (auto& field : fields)
                if (std::string (field.key) == LV2_TIME__frame && std::abs (field.value) < 1.0e15)
                    field.value += block * blockSize;

            return fields;
        };

        auto* position = a.sendPosition (moved (sent));
        ASSERT_NE (position, nullptr);

        if (damage)
            damage (*position);

        b.sendPosition (moved (meant));
        StereoBuffers x (blockSize, 0.5f), y (blockSize, 0.5f);
        a.run (x.left.data(), x.right.data(), x.outLeft.data(), x.outRight.data(), blockSize);
        b.run (y.left.data(), y.right.data(), y.outLeft.data(), y.outRight.data(), blockSize);
        ASSERT_EQ (x.outLeft, y.outLeft) << "block " << block;
        ASSERT_EQ (x.outRight, y.outRight) << "block " << block;
    }
}

constexpr Lv2Instance::PositionField frame { LV2_TIME__frame, LV2_ATOM__Long, 96000.0 };
constexpr Lv2Instance::PositionField rolling { LV2_TIME__speed, LV2_ATOM__Float, 1.0 };

// Hosts send a frame and a speed, some only one of them: the position is read for what it has,
// as a position with every key is read for those two, and nothing undefined happens on the way
// for the keys left out (UBSan reports it).
void positionsWithoutEveryKey()
{
    const std::vector<Lv2Instance::PositionField> everyKey { frame,
                                                             rolling,
                                                             { LV2_TIME__bar, LV2_ATOM__Long, 12.0 },
                                                             { LV2_TIME__beat, LV2_ATOM__Double, 48.5 },
                                                             { LV2_TIME__beatUnit, LV2_ATOM__Int, 4.0 },
                                                             { LV2_TIME__beatsPerBar, LV2_ATOM__Float, 4.0 },
                                                             { LV2_TIME__beatsPerMinute, LV2_ATOM__Float, 120.0 } };
    readsAs ({ frame, rolling }, everyKey);
    readsAs ({ rolling }, { rolling, { LV2_TIME__beatsPerMinute, LV2_ATOM__Float, 120.0 } });
    readsAs ({ frame }, { frame, { LV2_TIME__speed, LV2_ATOM__Float, 0.0 } });
}

// Fields that are no number of their kind (NaN, infinite, or beyond what the field's type holds)
// are read as keys the host did not send, without undefined conversions (UBSan reports them); a
// number that fits is read whatever numeric type carries it.
void positionFieldsThatAreNoNumberOfTheirKind()
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* what;
        std::vector<Lv2Instance::PositionField> sent, meant;
    } cases[] = {
        { "musical fields not finite or beyond their types",
          { frame,
            rolling,
            { LV2_TIME__beatsPerMinute, LV2_ATOM__Double, nan },
            { LV2_TIME__beatsPerBar, LV2_ATOM__Double, nan },
            { LV2_TIME__bar, LV2_ATOM__Double, inf },
            { LV2_TIME__beat, LV2_ATOM__Double, -inf },
            { LV2_TIME__beatUnit, LV2_ATOM__Double, 1.0e300 } },
          { frame, rolling } },
        { "beats per bar beyond an int", { frame, rolling, { LV2_TIME__beatsPerBar, LV2_ATOM__Float, 1.0e30 } }, { frame, rolling } },
        { "beats per bar not a number", { frame, rolling, { LV2_TIME__beatsPerBar, LV2_ATOM__Float, nan } }, { frame, rolling } },
        { "frame not a number", { { LV2_TIME__frame, LV2_ATOM__Double, nan }, rolling }, { rolling } },
        { "frame and speed beyond their types",
          { { LV2_TIME__frame, LV2_ATOM__Double, 1.0e300 }, { LV2_TIME__speed, LV2_ATOM__Double, 1.0e300 } },
          {} },
        { "frame and speed infinite", { { LV2_TIME__frame, LV2_ATOM__Double, -inf }, { LV2_TIME__speed, LV2_ATOM__Double, inf } }, {} },
        { "frame and speed as doubles that fit",
          { { LV2_TIME__frame, LV2_ATOM__Double, 96000.0 }, { LV2_TIME__speed, LV2_ATOM__Double, 1.0 } },
          { frame, rolling } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        readsAs (c.sent, c.meant);
    }
}

// The bytes of a state string the plug-in saved: JUCE's base64, "<byte count>.<characters>", each
// character six bits of the bytes, lowest bit first.
std::string stateBytes (const std::string& text)
{
    static const std::string alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const auto dot = text.find ('.');

    if (dot == std::string::npos)
        return {};

    std::string bytes (static_cast<std::size_t> (std::stoul (text.substr (0, dot))), '\0');
    std::size_t bit = 0;

    for (auto c = text.begin() + static_cast<std::ptrdiff_t> (dot) + 1; c != text.end(); ++c, bit += 6)
    {
        const auto value = alphabet.find (*c);

        for (std::size_t b = 0; b < 6 && value != std::string::npos && (bit + b) / 8 < bytes.size(); ++b)
            if ((value >> b) & 1)
                bytes[(bit + b) / 8] = static_cast<char> (bytes[(bit + b) / 8] | (1 << ((bit + b) % 8)));
    }

    return bytes;
}

// The Mix the plug-in holds (0 .. 1), as its saved state's XML says; -1 where it says none.
float gainHeld (Lv2Instance& lv2)
{
    const auto xml = stateBytes (lv2.saveStateString());
    const std::string key = "id=\"gain\" value=\"";
    const auto at = xml.find (key);
    return at == std::string::npos ? -1.0f : std::stof (xml.substr (at + key.size()));
}

// A property whose value claims more than its object holds (0xfffffff0 bytes, which wraps the
// LV2 library's step from one property to the next to 0, or a few bytes more than are there):
// run() comes back, the properties before it are read, and the events after it are read.
void objectPropertiesThatClaimMoreThanTheirObject()
{
    for (const std::uint32_t claimed : { 0xfffffff0u, 0xfffffff8u, 0xffffffffu, 16u })
    {
        SCOPED_TRACE (claimed);
        readsAs ({ frame, rolling }, { frame }, [claimed] (LV2_Atom_Object& position) {
            lastProperty (position, sizeof (float)).value.size = claimed;
        });

        Lv2Instance lv2 (sampleRate, blockSize);
        lv2.activate();
        lastProperty (*lv2.sendPatchSet ("gain", 0.25f), sizeof (float)).value.size = claimed;
        lv2.sendPatchSet ("blur", 0.5f);
        lastProperty (*lv2.sendPatchSet ("gain", 0.75f), sizeof (float)).value.size = claimed;
        lv2.sendPatchSet ("gain", 0.5f);
        StereoBuffers buffers (blockSize);
        lv2.run (buffers.left.data(), buffers.right.data(), buffers.outLeft.data(), buffers.outRight.data(), blockSize);
        EXPECT_EQ (gainHeld (lv2), 0.5f);
    }
}

// A sequence that claims more than the buffer the host gave (up to 0xfffffff0 bytes), and one
// whose last event claims more than the sequence: run() reads nothing past either, and the
// events that lie inside are read.
void sequencesThatClaimMoreThanTheirBuffer()
{
    for (const std::uint32_t claimed : { 0xfffffff0u, 0x7fffffffu, 1u << 20 })
    {
        SCOPED_TRACE (claimed);
        Lv2Instance lv2 (sampleRate, blockSize);
        lv2.activate();
        lv2.sendPatchSet ("gain", 0.5f);
        lv2.claimSequenceSize (claimed);
        StereoBuffers buffers (blockSize, 0.5f);
        lv2.run (buffers.left.data(), buffers.right.data(), buffers.outLeft.data(), buffers.outRight.data(), blockSize);
        EXPECT_EQ (gainHeld (lv2), 0.5f);
    }

    for (const std::uint32_t claimed : { 0xfffffff0u, 4096u })
    {
        SCOPED_TRACE (claimed);
        Lv2Instance lv2 (sampleRate, blockSize);
        lv2.activate();
        lv2.sendPatchSet ("gain", 0.5f);
        auto& forge = lv2.events();
        lv2_atom_forge_frame_time (&forge, 0);
        const auto midi = lv2_atom_forge_atom (&forge, 3, Lv2Instance::map (LV2_MIDI__MidiEvent));
        const std::uint8_t noteOn[] { 0x90, 60, 100 };
        lv2_atom_forge_write (&forge, noteOn, sizeof (noteOn));
        lv2_atom_forge_deref (&forge, midi)->size = claimed;
        StereoBuffers buffers (blockSize, 0.5f);
        lv2.run (buffers.left.data(), buffers.right.data(), buffers.outLeft.data(), buffers.outRight.data(), blockSize);
        EXPECT_EQ (gainHeld (lv2), 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P (Lv2HostileHost, Lv2HostileCalls,
                          testing::Values (Lv2HostileCall { "AudioInputsNeverConnected", audioInputsNeverConnected },
                                           Lv2HostileCall { "AudioOutputsNeverConnected", audioOutputsNeverConnected },
                                           Lv2HostileCall { "EveryPortNeverConnected", everyPortNeverConnected },
                                           Lv2HostileCall { "StateStringsThatAreNoState", stateStringsThatAreNoState },
                                           Lv2HostileCall { "SampleRatesNoAudioRunsAt", sampleRatesNoAudioRunsAt },
                                           Lv2HostileCall { "PositionsWithoutEveryKey", positionsWithoutEveryKey },
                                           Lv2HostileCall { "PositionFieldsThatAreNoNumberOfTheirKind", positionFieldsThatAreNoNumberOfTheirKind },
                                           Lv2HostileCall { "ObjectPropertiesThatClaimMoreThanTheirObject", objectPropertiesThatClaimMoreThanTheirObject },
                                           Lv2HostileCall { "SequencesThatClaimMoreThanTheirBuffer", sequencesThatClaimMoreThanTheirBuffer }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.what); });
} // namespace
