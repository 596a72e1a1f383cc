/*
 * Checks the processor's parameters as a host and a user meet them: order and attributes, ranges
 * and defaults, the text shown for a value, the value taken from typed text, and the README's
 * table. Each test builds its own processor, so a value set in one cannot reach another. Two
 * scales are in play: JUCE's setters and text calls work on normalised values from 0 to 1, while
 * the expected tables hold plain units, so the range conversions stand between them. The README
 * test reads the document from the source tree at run time, so a changed range, name or default
 * has to be changed there too.
 */
#include "PluginFixture.h"

#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The numbers are in plain units: semitones for the shift, fractions for the other two, so a
// default of 0.35 is the value shown as 35%.
struct FloatRow
{
    const char* id;
    const char* name;
    float start, end, interval, defaultValue;
};

const FloatRow floatRows[] = {
    { ParameterIds::shift, "Shift", -12.0f, 12.0f, 0.01f, 0.0f },
    { ParameterIds::blur, "Blur", 0.0f, 1.0f, 0.001f, 0.24f },
    { ParameterIds::mix, "Mix", 0.0f, 1.0f, 0.001f, 0.35f },
};

TEST (Parameters, AreTheFourInLayoutOrderWithSharedAttributes)
{
    auto processor = makeProcessor();
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 4);

    // ID and shown name are separate: the last parameter is found by the ID gain but shown as Mix.
    // Both lists must stay in the layout's order, because the loop pairs them by index.
    const char* ids[] = { "freeze", "shift", "blur", "gain" };
    const char* names[] = { "Freeze", "Shift", "Blur", "Mix" };

    for (int i = 0; i < 4; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (ids[i]);
        EXPECT_EQ (p->getParameterID(), ids[i]);
        EXPECT_EQ (p->getName (100), names[i]);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isOrientationInverted());
        // The unit is already part of the value's text, as in "3.5 st" or "24%", so a label as
        // well could make a host show it twice.
        EXPECT_TRUE (p->getLabel().isEmpty());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST (Parameters, FreezeIsABooleanSwitchThatStartsOff)
{
    auto processor = makeProcessor();
    auto* freezeBool = dynamic_cast<juce::AudioParameterBool*> (&parameterOf (*processor, "freeze"));
    ASSERT_NE (freezeBool, nullptr);
    EXPECT_FALSE (freezeBool->get());
    // JUCE's bool parameter makes its overrides for default and text private, so they are called
    // through the base class.
    juce::AudioProcessorParameter* freeze = freezeBool;
    EXPECT_EQ (freeze->getDefaultValue(), 0.0f);
    EXPECT_EQ (freeze->getText (0.0f, 100), "Off");
    EXPECT_EQ (freeze->getText (1.0f, 100), "On");
    EXPECT_EQ (plainValue (*processor, "freeze"), 0.0f);
}

TEST (Parameters, FloatRangesIntervalsAndDefaultsMatchTheTable)
{
    auto processor = makeProcessor();

    for (const auto& row : floatRows)
    {
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&parameterOf (*processor, row.id));
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100), row.name);
        const auto& range = p->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, row.interval);
        // A skew of 1 without symmetry makes the range linear: a normalised 0.25 on the shift is
        // -12 + 0.25 * 24 = -6 semitones.
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (p->get(), row.defaultValue);
        EXPECT_FLOAT_EQ (plainValue (*processor, row.id), row.defaultValue);
        const juce::AudioProcessorParameter& base = *p;
        // The base class gives the default normalised. The shift's 0 semitones lies halfway
        // between -12 and 12, so it is 0.5 here and converts back to 0.0.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (base.getDefaultValue()), row.defaultValue);
    }
}

struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

TEST (Parameters, ValuesReadAsTheirTexts)
{
    // The shift always has one decimal, and a small negative value keeps its sign: -0.04 reads
    // "-0.0 st". Percentages have a decimal only when it is not zero, so 0.24 gives "24%" but
    // 0.123 gives "12.3%".
    const TextCase cases[] = {
        { "shift", 0.0f, "0.0 st" },
        { "shift", -12.0f, "-12.0 st" },
        { "shift", 12.0f, "12.0 st" },
        { "shift", -0.04f, "-0.0 st" },
        { "shift", 3.46f, "3.5 st" },
        { "blur", 0.24f, "24%" },
        { "gain", 0.35f, "35%" },
        { "blur", 1.0f, "100%" },
        { "blur", 0.123f, "12.3%" },
        { "gain", 0.999f, "99.9%" },
        { "blur", 0.001f, "0.1%" },
        { "gain", 0.0f, "0%" },
    };

    auto processor = makeProcessor();

    for (const auto& c : cases)
    {
        auto& p = parameterOf (*processor, c.id);
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 100), juce::String (c.text)) << c.id << " " << c.value;
    }
}

TEST (Parameters, FreshInstanceShowsItsDefaultsAsText)
{
    auto processor = makeProcessor();
    EXPECT_EQ (parameterOf (*processor, "freeze").getCurrentValueAsText(), "Off");
    EXPECT_EQ (parameterOf (*processor, "shift").getCurrentValueAsText(), "0.0 st");
    EXPECT_EQ (parameterOf (*processor, "blur").getCurrentValueAsText(), "24%");
    EXPECT_EQ (parameterOf (*processor, "gain").getCurrentValueAsText(), "35%");
}

struct TypedCase
{
    const char* id;
    const char* typed;
    float value;
};

TEST (Parameters, TypedTextSetsTheSnappedClampedValue)
{
    // A number typed for blur or gain is a percentage with or without the sign, so "0.5" means
    // 0.005 and not one half. Text without a number gives 0. Values past an end stop there, as
    // 250% does at 1.0, and the shift is rounded to its step of 0.01.
    const TypedCase cases[] = {
        { "blur", "50%", 0.5f },
        { "gain", "50", 0.5f },
        { "blur", "0.5", 0.005f },
        { "gain", " 24 %", 0.24f },
        { "gain", "abc", 0.0f },
        { "shift", "20", 12.0f },
        { "shift", "-3.456", -3.46f },
        { "shift", "3.5 st", 3.5f },
        { "blur", "250%", 1.0f },
        { "shift", "-40", -12.0f },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case keeps a value left by the case before from passing for the
        // result of this one.
        auto processor = makeProcessor();
        auto& p = parameterOf (*processor, c.id);
        p.setValueNotifyingHost (p.getValueForText (c.typed));
        EXPECT_NEAR (plainValue (*processor, c.id), c.value, 1.0e-6f) << c.id << " '" << c.typed << "'";
    }
}

TEST (Parameters, ATypedShiftIsShownOnTheOneDecimalGrid)
{
    auto processor = makeProcessor();
    auto& shift = parameterOf (*processor, "shift");
    shift.setValueNotifyingHost (shift.getValueForText ("-3.456"));
    // The value is stored as -3.46, on the 0.01 step, and only its text is rounded to one decimal.
    EXPECT_EQ (shift.getCurrentValueAsText(), "-3.5 st");
}

// The numbers of a range as the README writes it ("−12 … +12 semitones, step 0.01",
// "0 … 100 %, step 0.1 %"): start, end and step, in the parameter's own units.
std::vector<float> numbersIn (juce::String range)
{
    // Percentages become fractions: "0 … 100 %, step 0.1 %" yields 0, 1 and 0.001, which can be
    // compared with the parameter's range directly.
    const float scale = range.contains ("%") ? 0.01f : 1.0f;
    // The README's minus sign is not the ASCII one, so it is replaced before the filter below,
    // which would otherwise drop the word. The plus sign goes for the same reason.
    range = range.replace (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")), "-").replace ("+", "");
    juce::StringArray words;
    words.addTokens (range, " ,", "");

    std::vector<float> numbers;
    // Words such as "step" and "%" are passed over, and so is the empty token between a comma and
    // the space after it.
    for (const auto& word : words)
        if (word.isNotEmpty() && word.containsOnly ("-0123456789."))
            numbers.push_back (word.getFloatValue() * scale);

    return numbers;
}

// The README's table of parameters, which users read, describes the parameters a host sees:
// name, ID, range and default, in the layout's order.
TEST (Parameters, TheReadmeTableDescribesThem)
{
    juce::StringArray lines;
    lines.addLines (juce::File (ZADAZOR_SOURCE_DIR).getChildFile ("README.md").loadFileAsString());
    const int header = lines.indexOf ("| Parameter | ID | Range | Default |");
    ASSERT_GE (header, 0) << "README.md has no table of parameters";

    auto processor = makeProcessor();
    const auto& params = processor->getParameters();

    for (int i = 0; i < params.size(); ++i)
    {
        // The first row stands two lines below the header, after the separator line. The pipes at
        // both ends of a row yield empty cells, which are removed to leave the four columns. A
        // missing row fails the count.
        juce::StringArray cells;
        cells.addTokens (lines[header + 2 + i], "|", "");
        cells.trim();
        cells.removeEmptyStrings();
        ASSERT_EQ (cells.size(), 4) << lines[header + 2 + i];

        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (p->getParameterID());
        EXPECT_EQ (cells[0], p->getName (100));
        EXPECT_EQ (cells[1], "`" + p->getParameterID() + "`");
        // Case is ignored here, so the README may write "off" where the parameter says "Off".
        EXPECT_TRUE (cells[3].equalsIgnoreCase (p->getText (p->getDefaultValue(), 100))) << cells[3];

        if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
        {
            EXPECT_EQ (cells[2], "off / on");
            continue;
        }

        const auto& range = p->getNormalisableRange();
        const auto numbers = numbersIn (cells[2]);
        ASSERT_EQ (numbers.size(), 3u) << cells[2];
        EXPECT_FLOAT_EQ (numbers[0], range.start);
        EXPECT_FLOAT_EQ (numbers[1], range.end);
        EXPECT_FLOAT_EQ (numbers[2], range.interval);
    }
}
} // namespace
