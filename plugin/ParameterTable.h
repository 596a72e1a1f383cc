#pragma once

#include "engine/EngineParameters.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace zadazor
{
/** How a parameter's value reads as text, and a text as its value. */
enum class ParameterText
{
    onOff,     ///< a switch: "Off" / "On"
    semitones, ///< "7.0 st"; a text's leading number
    percent    ///< "24%"; a text's leading number over 100
};

/** One host parameter, as hosts, the editor, the renderer and the README present it. */
struct ParameterDefinition
{
    const char* id;                        ///< stored in saved states and projects, so it never changes
    float EngineParameters::* engineField; ///< where the engine receives it
    const char* name;
    float minimum;
    float maximum;
    float step;
    float defaultValue;
    ParameterText text;
    const char* alias = nullptr;        ///< another ID the renderer accepts for this one
    const char* unit = nullptr;         ///< the word after the range in the renderer's help
    const char* minimumMeans = nullptr; ///< what the range's ends mean, where that is not plain
    const char* maximumMeans = nullptr;

    constexpr bool isSwitch() const noexcept { return text == ParameterText::onOff; }
};

/** Every parameter, in the host's order (which saved states and hosts' automation rely on). */
inline constexpr std::array<ParameterDefinition, 4> parameterTable { {
    { "freeze", &EngineParameters::freeze, "Freeze", 0.0f, 1.0f, 1.0f, 0.0f, ParameterText::onOff },
    { "shift", &EngineParameters::shift, "Shift", -12.0f, 12.0f, 0.01f, 0.0f, ParameterText::semitones, nullptr, "semitones" },
    { "blur", &EngineParameters::blur, "Blur", 0.0f, 1.0f, 0.001f, 0.24f, ParameterText::percent },
    // Named Mix everywhere a person sees it; "gain" stays the ID that saved states hold.
    { "gain", &EngineParameters::mix, "Mix", 0.0f, 1.0f, 0.001f, 0.35f, ParameterText::percent, "mix", nullptr, "dry", "wet" },
} };

/** The row of the parameter with this ID. Used in a constant expression, an ID that is not in
    the table fails the build. */
constexpr const ParameterDefinition& parameterWithId (std::string_view id)
{
    for (const auto& definition : parameterTable)
        if (id == definition.id)
            return definition;

    throw std::invalid_argument ("no parameter has this ID");
}
} // namespace zadazor
