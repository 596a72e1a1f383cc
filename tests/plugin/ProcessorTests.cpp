#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
using Set = juce::AudioChannelSet;

TEST (Processor, PresentsItselfAsAStereoEffectWithAFixedLatency)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Zadazor Keep 7a1e93b2");
    EXPECT_EQ (processor->getLatencySamples(), 2048);
    EXPECT_TRUE (std::isinf (processor->getTailLengthSeconds()) && processor->getTailLengthSeconds() > 0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor->hasEditor());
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
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },   { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },    { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false }, { Set::create5point1(), Set::create5point1(), false },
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

    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add (Set::stereo());
    EXPECT_FALSE (processor->checkBusesLayoutSupported (noInputBus));
}

TEST (Processor, HasOneNamelessProgramWhateverTheProgramCalls)
{
    auto processor = makeProcessor();
    processor->setCurrentProgram (3);
    processor->setCurrentProgram (-1);
    processor->changeProgramName (0, "Renamed");
    processor->changeProgramName (7, "Other");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_TRUE (processor->getProgramName (0).isEmpty());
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
    const juce::AudioBuffer<float> original (mono);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 10);

    processor->processBlock (mono, midi);

    EXPECT_TRUE (midi.isEmpty());
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), original.getSample (0, i)) << i;
    EXPECT_EQ (processor->engine.writePos, 0);
    EXPECT_EQ (processor->engine.filled, 0);

    juce::AudioBuffer<float> stereo (2, 300);
    stereo.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    processor->processBlock (stereo, midi);
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (processor->engine.writePos, 300);
}

TEST (Processor, AcceptsAnEmptyStereoBlock)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    EXPECT_EQ (processor->engine.writePos, 0);
}

// The crossfade step per hop, 256 / (rate * 0.05), tells which rate the engine was reset for.
float crossfadeStepAt (float rate)
{
    return 256.0f / (rate * 0.05f);
}

TEST (Processor, ResetsTheEngineForTheLastPreparedRateWithCurrentParameters)
{
    auto processor = makeProcessor();
    EXPECT_FLOAT_EQ (processor->engine.heldStep, 0.1f) << "construction does not reset";

    setPlainValue (*processor, "shift", 3.0f);
    processor->reset();
    EXPECT_FLOAT_EQ (processor->engine.heldStep, crossfadeStepAt (48000.0f));
    EXPECT_NEAR (processor->engine.heldStep, 0.106667f, 1.0e-6f);
    EXPECT_EQ (processor->engine.shiftCurrent, plainValue (*processor, "shift"));

    setPlainValue (*processor, "blur", 0.5f);
    processor->prepareToPlay (44100.0, 512);
    EXPECT_NEAR (processor->engine.heldStep, 0.116100f, 1.0e-6f);
    EXPECT_EQ (processor->engine.blurCurrent, plainValue (*processor, "blur"));
    EXPECT_EQ (processor->sampleRate, 44100.0);

    setPlainValue (*processor, "gain", 0.75f);
    processor->reset();
    EXPECT_NEAR (processor->engine.heldStep, 0.116100f, 1.0e-6f);
    EXPECT_EQ (processor->engine.mixCurrent, plainValue (*processor, "gain"));
    EXPECT_EQ (processor->engine.shiftCurrent, plainValue (*processor, "shift"));
}
// However a value that is not a number or lies outside its range gets into a parameter, the
// engine keeps the last usable one, through blocks and resets.
TEST (Processor, HandsTheEngineOnlyFiniteParameterValuesInRange)
{
    auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 64);
    setValues (*processor, { 1.0f, 5.0f, 0.5f, 0.75f });
    const auto shift = plainValue (*processor, "shift");
    const auto blur = plainValue (*processor, "blur");
    const auto mix = plainValue (*processor, "gain");

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    processor->processBlock (buffer, midi);

    // A NaN from a host or a control reaches the parameter through JUCE's normalised setter; no
    // setter stores a value out of range, so those are written straight into the raw values.
    const auto setNaN = [&] (const char* id) { parameterOf (*processor, id).setValueNotifyingHost (std::nanf ("")); };
    const auto storeFar = [&] (const char* id) { *processor->parameters.getRawParameterValue (id) = 40.0f; };
    const auto storeInfinity = [&] (const char* id) {
        *processor->parameters.getRawParameterValue (id) = -std::numeric_limits<float>::infinity();
    };
    const std::function<void (const char*)> spoilers[] = { setNaN, storeFar, storeInfinity };

    for (const auto& spoil : spoilers)
    {
        for (auto* id : { "freeze", "shift", "blur", "gain" })
            spoil (id);

        processor->processBlock (buffer, midi);
        EXPECT_TRUE (processor->engine.freezeOn);
        EXPECT_EQ (processor->engine.shiftTarget, shift);
        EXPECT_EQ (processor->engine.blurTarget, blur);
        EXPECT_EQ (processor->engine.mixTarget, mix);

        processor->reset();
        EXPECT_EQ (processor->engine.shiftCurrent, shift);
        EXPECT_EQ (processor->engine.blurCurrent, blur);
        EXPECT_EQ (processor->engine.mixCurrent, mix);
    }
}
} // namespace
