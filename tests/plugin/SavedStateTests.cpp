/*
 * Checks the bytes a ZadazorKeep saves and what it accepts back. The first tests take a block from
 * getStateInformation apart into header, length and XML text. The later ones feed
 * setStateInformation with blocks from another instance, XML built by hand, or damaged bytes, then
 * read the four parameters back. Each test makes its own processors, so state passes between
 * instances only through the block.
 */
#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
juce::MemoryBlock stateOf (ZadazorKeep& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Builds the word from unsigned bytes, so the result does not depend on the machine's byte order.
// The block must hold four bytes from offset on.
std::uint32_t littleEndianWord (const juce::MemoryBlock& block, size_t offset)
{
    const auto* bytes = static_cast<const std::uint8_t*> (block.getData()) + offset;
    return std::uint32_t (bytes[0]) | std::uint32_t (bytes[1]) << 8 | std::uint32_t (bytes[2]) << 16
           | std::uint32_t (bytes[3]) << 24;
}

// The text sits between an 8-byte header and one closing zero, hence 8 and 9. The block must have
// at least 9 bytes, because the subtraction is unsigned and wraps below that.
juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, int (block.getSize() - 9));
}

// Values is filled by position, so this order has to match its members; the parameter with id
// "gain" lands in mix.
Values valuesOf (ZadazorKeep& processor)
{
    return { plainValue (processor, "freeze"), plainValue (processor, "shift"), plainValue (processor, "blur"),
             plainValue (processor, "gain") };
}

void expectValues (ZadazorKeep& processor, Values expected)
{
    const auto actual = valuesOf (processor);
    EXPECT_EQ (actual.freeze, expected.freeze);
    EXPECT_FLOAT_EQ (actual.shift, expected.shift);
    EXPECT_FLOAT_EQ (actual.blur, expected.blur);
    EXPECT_FLOAT_EQ (actual.mix, expected.mix);
}

constexpr Values defaults { 0.0f, 0.0f, 0.24f, 0.35f };
// Differs from the defaults in all four values, so a parameter that a restore skips shows up.
constexpr Values changed { 1.0f, -7.25f, 0.5f, 0.875f };

TEST (SavedState, IsAVersionedBlockHoldingOneLineOfXml)
{
    auto processor = makeProcessor();
    const auto block = stateOf (*processor);

    // Stops here if there is no text, since the reads below index the header and subtract 9 from
    // the size.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
    EXPECT_EQ (littleEndianWord (block, 0), 0x21324356u);
    EXPECT_EQ (littleEndianWord (block, 4), block.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

    const auto text = xmlTextOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << text;
    // length() counts characters and strlen counts UTF-8 bytes, so they agree only while the text
    // is plain ASCII.
    EXPECT_EQ (text.length(), int (std::strlen (text.toRawUTF8())));
}

TEST (SavedState, HoldsOneParamElementPerParameterWithItsValue)
{
    auto processor = makeProcessor();
    setValues (*processor, changed);
    const auto xml = juce::parseXML (xmlTextOf (stateOf (*processor)));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "CreatedState");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // Four children, together with the four distinct ids found below, mean exactly one element per
    // parameter.
    EXPECT_EQ (xml->getNumChildElements(), 4);

    const std::pair<const char*, float> expected[] = {
        { "freeze", changed.freeze }, { "shift", changed.shift }, { "blur", changed.blur }, { "gain", changed.mix }
    };

    for (const auto& [id, value] : expected)
    {
        auto* param = xml->getChildByAttribute ("id", id);
        ASSERT_NE (param, nullptr) << id;
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getNumAttributes(), 2);
        EXPECT_FLOAT_EQ (float (param->getDoubleAttribute ("value")), value) << id;
    }
}

TEST (SavedState, FreshInstanceSavesTheDefaults)
{
    auto saver = makeProcessor();
    auto restored = makeProcessor();
    // Moved off the defaults first; otherwise a load that did nothing would pass too.
    setValues (*restored, changed);
    const auto block = stateOf (*saver);
    restored->setStateInformation (block.getData(), int (block.getSize()));
    expectValues (*restored, defaults);
}

TEST (SavedState, RestoresEveryParameterIntoAnotherInstance)
{
    auto saver = makeProcessor();
    setValues (*saver, changed);
    const auto block = stateOf (*saver);

    auto restored = makeProcessor();
    restored->setStateInformation (block.getData(), int (block.getSize()));
    expectValues (*restored, changed);
}

// The elements come in the reverse of the usual order: read by position, gain's 0.75 would end up
// in freeze.
TEST (SavedState, MatchesParametersByIdNotPosition)
{
    auto processor = makeProcessor();
    juce::XmlElement xml ("CreatedState");
    auto addParam = [&xml] (const char* id, double value) {
        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    };
    addParam ("gain", 0.75);
    addParam ("blur", 0.125);
    addParam ("shift", 5.0);
    addParam ("freeze", 1.0);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    processor->setStateInformation (block.getData(), int (block.getSize()));
    expectValues (*processor, { 1.0f, 5.0f, 0.125f, 0.75f });
}

TEST (SavedState, ValuesThatAreNotFiniteNumbersLeaveTheirParameterAlone)
{
    auto processor = makeProcessor();
    setValues (*processor, { 1.0f, 2.0f, 0.3f, 0.4f });

    juce::XmlElement xml ("CreatedState");
    // The valid gain shares the block with three bad entries, so bad values must be skipped one by
    // one, not by refusing the whole block.
    const std::pair<const char*, const char*> entries[] = {
        { "freeze", "nan" }, { "shift", "inf" }, { "blur", "-inf" }, { "gain", "0.625" }
    };
    for (const auto& [id, value] : entries)
    {
        auto* param = xml.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    processor->setStateInformation (block.getData(), int (block.getSize()));
    expectValues (*processor, { 1.0f, 2.0f, 0.3f, 0.625f });

    const auto saved = juce::parseXML (xmlTextOf (stateOf (*processor)));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), 4);
}

TEST (SavedState, UnusableBytesChangeNothing)
{
    auto reference = makeProcessor();
    setValues (*reference, changed);
    const auto valid = stateOf (*reference);

    // Well formed and with a known id; only the root tag is wrong, so the 9.0 must be refused on
    // the tag.
    juce::XmlElement foreign ("SomeOtherPlugin");
    auto* param = foreign.createNewChildElement ("PARAM");
    param->setAttribute ("id", "shift");
    param->setAttribute ("value", 9.0);
    juce::MemoryBlock foreignBlock;
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignBlock);

    std::vector<juce::MemoryBlock> blocks;
    blocks.push_back (foreignBlock);
    blocks.push_back ({});
    // Cuts inside the magic word, after the header, after one character of text, halfway, and
    // through the closing tag, which with the final zero takes 16 bytes. From 8 bytes up, the
    // header still promises the full length.
    for (size_t size : { size_t (3), size_t (8), size_t (9), valid.getSize() / 2, valid.getSize() - 20 })
        blocks.emplace_back (valid.getData(), size);

    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random (1234);
    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock noise (size_t (1 + random() % 400));
        for (size_t b = 0; b < noise.getSize(); ++b)
            noise[b] = char (random());
        blocks.push_back (noise);
    }

    // One processor takes all the blocks in turn, so a value changed by one block also fails the
    // checks after it.
    auto processor = makeProcessor();
    setValues (*processor, { 1.0f, 2.0f, 0.3f, 0.4f });

    for (const auto& block : blocks)
    {
        processor->setStateInformation (block.getData(), int (block.getSize()));
        SCOPED_TRACE (block.getSize());
        expectValues (*processor, { 1.0f, 2.0f, 0.3f, 0.4f });
    }
}
} // namespace
