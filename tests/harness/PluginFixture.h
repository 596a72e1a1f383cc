#pragma once

#include "plugin/ZadazorKeep.h"

#include <memory>

// The processor holds its engine by value, which is too large for a test's stack.
inline std::unique_ptr<ZadazorKeep> makeProcessor()
{
    return std::make_unique<ZadazorKeep>();
}

inline juce::RangedAudioParameter& parameterOf (ZadazorKeep& processor, const char* id)
{
    auto* parameter = processor.parameters.getParameter (id);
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
    return processor.parameters.getRawParameterValue (id)->load();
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
