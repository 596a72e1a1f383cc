#pragma once

#include "plugin/ZadazorKeep.h"

#include <memory>

// What tests reach inside the processor, beyond what a host can: the engine, to bring it into a
// state directly, and the rate it was last prepared for.
struct ProcessorInternals
{
    static zadazor::FreezeEngine& engine (ZadazorKeep& processor) { return processor.engine; }
    static double sampleRate (const ZadazorKeep& processor) { return processor.sampleRate; }

    // The engine hands out its levels read-only; a test that draws arbitrary levels writes them
    // in place of the audio thread, their only writer.
    static zadazor::DisplayLevels& levels (ZadazorKeep& processor)
    {
        return const_cast<zadazor::DisplayLevels&> (processor.engine.displayLevels());
    }
};

// The processor holds its engine by value, which is too large for a test's stack.
inline std::unique_ptr<ZadazorKeep> makeProcessor()
{
    return std::make_unique<ZadazorKeep>();
}

inline juce::RangedAudioParameter& parameterOf (ZadazorKeep& processor, const char* id)
{
    auto* parameter = processor.parameterState().getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

// Sets a parameter the way a host or a control does, in its own units.
inline void setPlainValue (ZadazorKeep& processor, const char* id, float value)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

inline float plainValue (ZadazorKeep& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

struct Values
{
    float freeze, shift, blur, mix;
};

inline void setValues (ZadazorKeep& processor, Values values)
{
    setPlainValue (processor, "freeze", values.freeze);
    setPlainValue (processor, "shift", values.shift);
    setPlainValue (processor, "blur", values.blur);
    setPlainValue (processor, "gain", values.mix);
}
