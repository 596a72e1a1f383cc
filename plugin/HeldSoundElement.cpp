#include "plugin/HeldSoundElement.h"

#include <cstring>

namespace HeldSoundElement
{
namespace
{
constexpr int numBytes = numFloats * 4;

/** The sound's float arrays in the order the data holds them. */
template <typename Sound, typename Visit>
void forEachArray (Sound& sound, Visit&& visit)
{
    visit (zadazor::interleaved (sound.captured[0]), zadazor::numChannels * zadazor::numBins * 2);
    visit (sound.phaseSteps, zadazor::numBins);
    visit (sound.powers, zadazor::numBins);
    visit (sound.phases, zadazor::numBins);
}

/** Fills `into` from the element's data when it is whole and playable. */
bool readWhole (const juce::XmlElement& element, zadazor::HeldSound& into)
{
    const auto data = element.getStringAttribute ("data");

    if (data.length() != dataLength)
        return false;

    juce::MemoryOutputStream bytes (numBytes);

    if (! juce::Base64::convertFromBase64 (bytes, data) || bytes.getDataSize() != static_cast<size_t> (numBytes))
        return false;

    juce::MemoryInputStream input (bytes.getData(), bytes.getDataSize(), false);
    forEachArray (into, [&input] (float* values, int count) {
        for (int i = 0; i < count; ++i)
            values[i] = input.readFloat();
    });

    return into.isPlayable();
}
} // namespace

std::unique_ptr<juce::XmlElement> create (const zadazor::HeldSound& sound)
{
    juce::MemoryOutputStream bytes (numBytes);
    forEachArray (sound, [&bytes] (const float* values, int count) {
        for (int i = 0; i < count; ++i)
            bytes.writeFloat (values[i]);
    });

    auto element = std::make_unique<juce::XmlElement> (tagName);
    element->setAttribute ("version", version);
    element->setAttribute ("data", juce::Base64::toBase64 (bytes.getData(), bytes.getDataSize()));
    return element;
}

bool read (const juce::XmlElement& state, zadazor::HeldSound& into)
{
    // A damaged element, or one of a later version, may stand before a whole one.
    for (const auto* element : state.getChildWithTagNameIterator (tagName))
        if (element->getStringAttribute ("version") == juce::String (version) && readWhole (*element, into))
            return true;

    return false;
}
} // namespace HeldSoundElement
