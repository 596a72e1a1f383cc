// The manual page's parameters, held to the table the plug-in, the renderer's help and the
// editor are made from.
#include "plugin/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::String rangeEnd (float value, const char* meaning)
{
    const auto number = juce::String (value, 0);
    return meaning == nullptr ? number : number + " (" + meaning + ")";
}

// Each entry of the page's PARAMETERS section by the word after its ".B", its lines joined by
// spaces and roff's "\-" read as a minus.
std::map<juce::String, juce::String> parameterEntries()
{
    juce::StringArray lines;
    juce::File (ZADAZOR_MANUAL_PAGE).readLines (lines);
    std::map<juce::String, juce::String> entries;
    bool inSection = false;
    juce::String current;

    for (auto line : lines)
    {
        if (line.startsWith (".SH"))
        {
            inSection = line == ".SH PARAMETERS";
            continue;
        }

        if (! inSection)
            continue;

        line = line.replace ("\\-", "-");

        if (line.startsWith (".B "))
            current = line.fromFirstOccurrenceOf (".B ", false, false).upToFirstOccurrenceOf (" ", false, false);

        if (current.isNotEmpty())
            entries[current] << line << " ";
    }

    return entries;
}
} // namespace

TEST (ManualPage, ListsEveryParameterOfTheTableWithItsRange)
{
    auto entries = parameterEntries();
    ASSERT_EQ (entries.count ("bypass"), 1u) << "the host's bypass, which the table does not hold";
    entries.erase ("bypass");
    EXPECT_EQ (entries.size(), zadazor::parameterTable.size());

    for (const auto& definition : zadazor::parameterTable)
    {
        ASSERT_EQ (entries.count (definition.id), 1u) << definition.id;
        const auto& entry = entries[definition.id];

        if (definition.isSwitch())
        {
            EXPECT_TRUE (entry.contains ("on or off")) << entry;
            continue;
        }

        auto range = rangeEnd (definition.minimum, definition.minimumMeans) + " to "
                     + rangeEnd (definition.maximum, definition.maximumMeans);

        if (definition.unit != nullptr)
            range << " " << definition.unit;

        EXPECT_TRUE (entry.contains (range)) << entry << "\nlacks: " << range;

        if (definition.alias != nullptr)
        {
            EXPECT_TRUE (entry.contains (juce::String (".BR ") + definition.alias)) << entry;
        }
    }
}
