/*
 * Tests the processor as a host drives it: what it reports about itself, the layouts it takes, and
 * when its engine is reset, advanced or left alone. The engine's audio state is judged mostly by
 * sound, comparing output bit for bit with a reference engine or with a second processor given the
 * same input. Such comparisons depend on the order of calls, because every block played moves the
 * stream on; both sides must have had the same resets, parameter values and samples before. The
 * random input has fixed seeds, so a run can be repeated exactly.
 */
#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

TEST (Processor, PresentsItselfAsAStereoEffectWithAFixedLatency)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Zadazor Keep 7a1e93b2");
    EXPECT_EQ (processor->getLatencySamples(), 2048);
    // An infinity of either sign passes isinf, so the sign is checked separately.
    EXPECT_TRUE (std::isinf (processor->getTailLengthSeconds()) && processor->getTailLengthSeconds() > 0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor->hasEditor());
    // With no bypass parameter of its own, the processor is bypassed through processBlockBypassed.
    EXPECT_EQ (processor->getBypassParameter(), nullptr);

    ASSERT_EQ (processor->getBusCount (true), 1);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor->getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor->getBus (true, 0)->isEnabledByDefault());
    EXPECT_FALSE (processor->canAddBus (true));
    EXPECT_FALSE (processor->canRemoveBus (false));
}

TEST (Processor, AcceptsOnlyStereoInAndStereoOut)
{
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Stereo on both sides is the one accepted pair. Each side is also varied alone, so that a
    // check of only the input or only the output would be caught.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::mono(), Set::mono(), false },
    };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A layout without an input bus differs from one whose input bus is disabled: the list of
    // inputs is empty, so a check must not count on a first entry.
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor->checkBusesLayoutSupported (noInputBus));
}

TEST (Processor, HasOneProgramNamedDefaultWhateverTheProgramCalls)
{
    auto processor = makeProcessor();
    // Neither index exists, so both calls must leave program 0 current; the renames must likewise
    // leave its name alone.
    processor->setCurrentProgram (3);
    processor->setCurrentProgram (-1);
    processor->changeProgramName (0, "Renamed");
    processor->changeProgramName (7, "Other");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Default");
}

// The processor's engine may only be seen through what it plays: a block through the
// processor must give the same bits as the same block through an engine of the test's own,
// reset (or not) the way the processor's engine should have been, with the parameters'
// current values.
::testing::AssertionResult playsLikeAnEngine (ZadazorKeep& processor, std::optional<double> resetRate)
{
    // The engine's values go in the order gain, blur, shift, freeze, while setValues in these
    // tests takes freeze, shift, blur, gain. Mixing them up would compile without complaint.
    const zadazor::EngineParameters current { plainValue (processor, "gain"), plainValue (processor, "blur"),
                                              plainValue (processor, "shift"), plainValue (processor, "freeze") };
    // Without a rate the reference stays as constructed, which is how a processor that has not
    // been reset is compared.
    auto reference = std::make_unique<zadazor::FreezeEngine>();
    if (resetRate.has_value())
        reference->reset (*resetRate, current);

    // Long enough to capture, cross over and hold when the freeze is on.
    constexpr int length = 6000;
    juce::AudioBuffer<float> buffer (2, length);
    // The same seed on every call gives every processor passed in here identical input. Two
    // processors that have each been through this check have therefore heard the same samples.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, sample (random));

    // The processor writes its output over its input, so the reference's copies are taken before
    // it runs.
    std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    std::vector<float> right (buffer.getReadPointer (1), buffer.getReadPointer (1) + length);

    juce::MidiBuffer midi;
    // This moves the processor's stream on by 6000 samples. A later comparison with a fresh engine
    // therefore needs a reset that really happens in between.
    processor.processBlock (buffer, midi);
    {
        // Flushing denormals to zero can change the lowest bits of a result, so the reference runs
        // with it on for the bitwise comparison.
        const juce::ScopedNoDenormals noDenormals;
        reference->processBlock (left.data(), right.data(), length, current);
    }

    // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, neither of which == does.
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };

    for (int i = 0; i < length; ++i)
        if (! sameBits (buffer.getSample (0, i), left[(size_t) i]) || ! sameBits (buffer.getSample (1, i), right[(size_t) i]))
            return ::testing::AssertionFailure() << "differs from sample " << i;

    return ::testing::AssertionSuccess();
}

TEST (Processor, ClearsMidiAndLeavesAOneChannelBufferUntouched)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> mono (1, 700);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.setSample (0, i, sample (random));
    // A copy made before the call, since the block is processed in place.
    const juce::AudioBuffer<float> original (mono);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);

    processor->processBlock (mono, midi);

    // The MIDI is cleared even though the audio is passed over, so the early way out must come
    // after the clearing or do it too.
    EXPECT_TRUE (midi.isEmpty());
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), original.getSample (0, i)) << i;

    juce::AudioBuffer<float> stereo (2, 300);
    stereo.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    processor->processBlock (stereo, midi);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (Processor, NeitherAOneChannelNorAnEmptyBlockMovesTheEngine)
{
    auto processor = makeProcessor();
    // The freeze is set before the processor is prepared, so that the engine starts with it on.
    // Had either block below moved the engine, its output would no longer line up with that of a
    // fresh one.
    setPlainValue (*processor, "freeze", 1.0f);
    processor->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> mono (1, 700), empty (2, 0);
    mono.clear();
    juce::MidiBuffer midi;
    processor->processBlock (mono, midi);
    processor->processBlock (empty, midi);

    EXPECT_TRUE (playsLikeAnEngine (*processor, 48000.0));
}

TEST (Processor, ResetsTheEngineOnlyForARateItDoesNotRunAt)
{
    auto processor = makeProcessor();
    setPlainValue (*processor, "freeze", 1.0f);
    EXPECT_TRUE (playsLikeAnEngine (*processor, std::nullopt)) << "construction does not reset";

    // With the switch off, so that the reset drops the frame held above.
    setPlainValue (*processor, "freeze", 0.0f);
    setPlainValue (*processor, "shift", 3.0f);
    // No rate has been given yet, so this reset takes 48 kHz. It does happen, though blocks have
    // already been played, because the engine has not been reset for any rate before.
    processor->reset();
    EXPECT_TRUE (playsLikeAnEngine (*processor, 48000.0)) << "a first reset is for 48 kHz";

    setPlainValue (*processor, "blur", 0.5f);
    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (ProcessorInternals::sampleRate (*processor), 44100.0);
    EXPECT_TRUE (playsLikeAnEngine (*processor, 44100.0));

    // Hosts switch processing off and on, and re-activate, at the same rate: the stream goes on
    // as in a twin that was never reset.
    auto twin = makeProcessor();
    // These are the processor's present values: freeze off, shift 3, blur 0.5 and the gain still
    // at its default of 0.35. The check below then plays the twin the same 6000 samples, which
    // brings both streams to the same point.
    setValues (*twin, { 0.0f, 3.0f, 0.5f, 0.35f });
    twin->prepareToPlay (44100.0, 512);
    EXPECT_TRUE (playsLikeAnEngine (*twin, 44100.0));

    for (auto* p : { processor.get(), twin.get() })
    {
        setPlainValue (*p, "gain", 0.75f);
        setPlainValue (*p, "freeze", 1.0f);
    }

    // Nothing here may disturb the stream: the rate is still 44100, and a different block size is
    // no reason to reset. The twin gets none of these calls.
    processor->reset();
    processor->prepareToPlay (44100.0, 64);
    processor->reset();

    juce::AudioBuffer<float> a (2, 9000), b (2, 9000);
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            a.setSample (ch, i, 0.5f * std::sin (0.03f * float (i) + float (ch)));
    b.makeCopyOf (a);
    juce::MidiBuffer midi;
    processor->processBlock (a, midi);
    twin->processBlock (b, midi);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * size_t (a.getNumSamples())), 0);

    // The freeze goes off first, so that no held sound is carried through the reset and a fresh
    // engine is a fair reference.
    setPlainValue (*processor, "freeze", 0.0f);
    processor->prepareToPlay (48000.0, 512);
    EXPECT_TRUE (playsLikeAnEngine (*processor, 48000.0)) << "another rate starts the stream afresh";

    // The crossfade's pace follows the rate.
    auto other = makeProcessor();
    setPlainValue (*other, "freeze", 1.0f);
    other->prepareToPlay (44100.0, 512);
    // With the freeze on, an engine reset for the wrong rate has to sound different. Were this to
    // match, the checks above could not show which rate was used.
    EXPECT_FALSE (playsLikeAnEngine (*other, 48000.0)) << "the comparison tells the rates apart";
}

// However a value that is not a number or lies outside its range gets into a parameter, the
// engine keeps the last usable one, through blocks and resets: the processor plays exactly as
// one whose parameters kept their good values.
TEST (Processor, HandsTheEngineOnlyFiniteParameterValuesInRange)
{
    auto spoiled = makeProcessor();
    auto steady = makeProcessor();

    juce::AudioBuffer<float> input (2, 700);
    std::mt19937 random (21);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, sample (random));

    // Both processors get copies of the same input. Their streams go on from one call to the next,
    // so a difference caused by an earlier bad value can still show later.
    const auto playBoth = [&] {
        juce::AudioBuffer<float> a (input), b (input);
        juce::MidiBuffer midi;
        spoiled->processBlock (a, midi);
        steady->processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * size_t (a.getNumSamples())) != 0)
                return ::testing::AssertionFailure() << "channel " << ch << " differs";

        return ::testing::AssertionSuccess();
    };

    for (auto* processor : { spoiled.get(), steady.get() })
    {
        setValues (*processor, { 1.0f, 5.0f, 0.5f, 0.75f });
        processor->prepareToPlay (48000.0, 700);
    }

    // A block with good values comes first, so that the engine has usable ones to keep once the
    // parameters are spoiled.
    ASSERT_TRUE (playBoth());

    // A NaN from a host or a control reaches the parameter through JUCE's normalised setter; no
    // setter stores a value out of range, so those are written straight into the raw values.
    const auto setNaN = [&] (const char* id) { parameterOf (*spoiled, id).setValueNotifyingHost (std::nanf ("")); };
    // The value 40 lies above the top of each range, even the shift's 12, and is finite, so a
    // check for NaN and infinity alone would let it through.
    const auto storeFar = [&] (const char* id) { *spoiled->parameterState().getRawParameterValue (id) = 40.0f; };
    const auto storeInfinity = [&] (const char* id) {
        *spoiled->parameterState().getRawParameterValue (id) = -std::numeric_limits<float>::infinity();
    };
    const std::function<void (const char*)> spoilers[] = { setNaN, storeFar, storeInfinity };

    for (const auto& spoil : spoilers)
    {
        // All four are spoiled together and not restored between rounds; the steady processor
        // keeps its good values throughout.
        for (auto* id : { "freeze", "shift", "blur", "gain" })
            spoil (id);

        EXPECT_TRUE (playBoth());
        // The second comparison covers the resets, which must also use the kept values and not
        // read the spoiled ones afresh.
        spoiled->reset();
        steady->reset();
        EXPECT_TRUE (playBoth());
    }

    // The freeze parameter now holds minus infinity, yet the engine still holds because its last
    // usable value was 1.
    EXPECT_EQ (spoiled->engineStatus(), zadazor::EngineStatus::Holding) << "the freeze stayed on through the resets";
}
} // namespace
