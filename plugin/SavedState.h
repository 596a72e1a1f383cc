#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/**
    Reads the bytes a host hands back as this plug-in's saved state without trusting them.

    A project file may be corrupted or made to harm: JUCE's XML reader recurses once per nesting
    level, expands DTD entities and decodes UTF-8 past the end of its text, so such bytes could
    crash or hang the host inside it. The bytes are therefore checked before anything parses
    them, and only text shaped like the states getStateInformation writes reaches the reader:
    the "VC2!" block of copyXmlToBinary with its exact length and terminator, a bounded size,
    printable ASCII only (the states hold tag names, parameter IDs, numbers and base64), at most
    four levels of nesting, no DTD, comment, entity or character reference, and no processing
    instruction other than the XML declaration at the start. The parsed document must then have
    the state's root, whose PARAM children each carry an "id" and a "value" attribute, once per
    ID. Attributes and elements this version does not know are left to the caller to ignore, so
    that a state saved by a later version still restores what this one knows of it.
*/
class SavedState
{
public:
    /** The parsed document when the bytes are a well-formed state with the given root tag,
        otherwise nullptr. */
    static std::unique_ptr<juce::XmlElement> parse (const void* data, int sizeInBytes, const juce::String& rootTag);

    /** The number a "value" attribute holds, when the whole text is one decimal number, with an
        optional sign and exponent, and finite as a float. */
    static std::optional<float> readValue (const juce::String& text);

    /** Saved states of this plug-in are a few hundred bytes, and 38.6 KiB while they hold a
        frozen sound; this leaves a little room for growth. */
    static constexpr int maxSizeInBytes = 40 * 1024;

private:
    static bool isSafeToParse (const char* text, int length);
    static bool hasStateShape (const juce::XmlElement& root, const juce::String& rootTag);
};
