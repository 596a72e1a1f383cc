/*
 * Drives the engine to a chosen status, stores display levels for the editor to draw, and compares
 * rendered images pixel by pixel. publishPlausibleSpectrum first calls playInto and then writes
 * its levels. Both image checks, pixelIs and sameRegion, read through pixelAt and judge by
 * channelDistance, so a tolerance means the same in each. withText builds a reference picture out
 * of the image under test, for sameRegion to compare.
 */
#include "EditorFixture.h"

#include "plugin/ParameterIds.h"

#include <cmath>
#include <cstdlib>

void playInto (ZadazorKeep& processor, zadazor::EngineStatus status)
{
    using zadazor::EngineStatus;

    const auto freezeWas = plainValue (processor, ParameterIds::freeze);

    // Afresh, as at a new rate: a reset at the same rate would let the stream go on.
    ProcessorInternals::engine (processor).reactivate (
        ProcessorInternals::sampleRate (processor),
        { plainValue (processor, ParameterIds::mix), plainValue (processor, ParameterIds::blur),
          plainValue (processor, ParameterIds::shift), freezeWas });

    // The long buffer carries one frame plus one hop of silence, enough for a capture within a
    // single block. The empty one lets processBlock react to the switch while no audio passes, so
    // the engine stops at the very start of waiting or releasing.
    juce::AudioBuffer<float> frame (2, zadazor::frameSize + zadazor::hopSize), empty (2, 0);
    frame.clear();
    juce::MidiBuffer midi;

    if (status != EngineStatus::Ready)
    {
        // Switched on, the engine waits at once and captures after a whole frame and a hop.
        setPlainValue (processor, ParameterIds::freeze, 1.0f);
        processor.processBlock (status == EngineStatus::WaitingForFrame ? empty : frame, midi);
    }

    // Releasing is reached by way of Holding: the block above has already captured, so only the
    // switch has to change here.
    if (status == EngineStatus::Releasing)
    {
        setPlainValue (processor, ParameterIds::freeze, 0.0f);
        processor.processBlock (empty, midi);
    }

    setPlainValue (processor, ParameterIds::freeze, freezeWas);
    EXPECT_TRUE (processor.engineStatus() == status) << "the engine did not reach the status";
}

void publishPlausibleSpectrum (ZadazorKeep& processor)
{
    playInto (processor, zadazor::EngineStatus::Holding);

    // A tone at about 230 Hz with falling harmonics over a noise floor that tilts downwards.
    constexpr float bandsPerOctave = 11.0f;
    constexpr float fundamentalBin = 9.8f;

    for (int band = 0; band < zadazor::numBands; ++band)
    {
        const auto octave = (float) band / bandsPerOctave;
        auto held = 0.34f - 0.018f * octave + 0.03f * std::sin ((float) band * 0.9f);

        for (int harmonic = 1; harmonic <= 24; ++harmonic)
        {
            // The distance from the harmonic's peak is counted in bands. The fundamental lies at
            // 11 * log2 (9.8), about band 36, and the second harmonic 11 bands higher.
            const auto distance = (octave - std::log2 (fundamentalBin * (float) harmonic)) * bandsPerOctave;
            // Peaks start at 0.86 and lose 0.13 per octave, so the second reaches 0.73. Two bands
            // off a peak costs 0.18, and taking the maximum keeps the floor between peaks.
            held = std::max (held, 0.86f - 0.13f * std::log2 ((float) harmonic) - 0.045f * distance * distance);
        }

        const auto live = 0.8f * held - 0.05f + 0.03f * std::sin ((float) band * 2.3f);
        publishedLevels (processor).store (band, juce::jlimit (0.0f, 1.0f, live), juce::jlimit (0.0f, 1.0f, held));
    }
}

bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of zero, and the last dispatch is still followed by a test.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

juce::Colour pixelAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

juce::Colour blend (juce::Colour below, juce::Colour above)
{
    const auto a = above.getFloatAlpha();
    const auto mixChannel = [a] (juce::uint8 from, juce::uint8 to) {
        return (juce::uint8) juce::roundToInt ((float) from + ((float) to - (float) from) * a);
    };

    return juce::Colour (mixChannel (below.getRed(), above.getRed()),
                         mixChannel (below.getGreen(), above.getGreen()),
                         mixChannel (below.getBlue(), above.getBlue()),
                         below.getAlpha());
}

namespace
{
int channelDistance (juce::Colour a, juce::Colour b)
{
    // The largest single difference counts, not the sum, so a tolerance of 1 allows every channel
    // to be off by one.
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

juce::String hex (juce::Colour colour)
{
    return "0x" + colour.toDisplayString (true).toLowerCase();
}
} // namespace

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = pixelAt (image, x, y);

    if (channelDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << hex (actual)
                                         << ", expected " << hex (expected) << " within " << tolerance;
}

::testing::AssertionResult sameRegion (const juce::Image& actual, const juce::Image& expected,
                                       juce::Rectangle<int> area, int tolerance)
{
    constexpr int reported = 5;
    int differences = 0;
    auto result = ::testing::AssertionFailure();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = pixelAt (actual, x, y);
            const auto e = pixelAt (expected, x, y);

            // The count goes up only for pixels beyond the tolerance and continues past the fifth,
            // so the total is complete though just five are listed.
            if (channelDistance (a, e) > tolerance && differences++ < reported)
                result << "(" << x << ", " << y << ") is " << hex (a) << ", expected " << hex (e) << "; ";
        }
    }

    if (differences == 0)
        return ::testing::AssertionSuccess();

    return result << differences << " pixels differ in " << area.toString() << " beyond " << tolerance;
}

juce::Image withText (const juce::Image& picture, juce::Rectangle<int> area, juce::Colour underneath,
                      const juce::String& text, juce::Font font, juce::Colour colour,
                      juce::Justification justification)
{
    // Painting goes into a copy, which leaves the picture under test unchanged for the comparison.
    auto copy = picture.createCopy();
    juce::Graphics g (copy);
    g.setColour (underneath);
    g.fillRect (area);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
    return copy;
}
