// The check in front of JUCE's XML reader, on texts close to the states the plug-in writes.
#include "plugin/SavedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Wraps a text the way JUCE stores XML in a state: four marker bytes, the text's length as a
// little-endian 32-bit integer, the text and a closing zero byte. That is 9 bytes around the text,
// so "<CreatedState/>" carries the length 15. Building it by hand allows texts that JUCE's own
// writer would not produce.
juce::MemoryBlock blockOf (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

// The expected root name is fixed here, so a well-formed text with another root counts as refused.
bool accepts (const std::string& text)
{
    const auto block = blockOf (text);
    return SavedState::parse (block.getData(), static_cast<int> (block.getSize()), "CreatedState") != nullptr;
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string param = "<PARAM id=\"gain\" value=\"0.5\"/>";

TEST (SavedStateReader, AcceptsTheShapesOurStatesTake)
{
    // The declaration may be missing, white space may stand between elements, quotes may be single
    // and attributes may come in either order. A "/>" inside a quoted value must not end the tag,
    // so the check has to keep track of quotes.
    const std::string accepted[] = {
        declaration + "<CreatedState>" + param + "<PARAM id=\"shift\" value=\"-12.0\"/></CreatedState>",
        "<CreatedState>" + param + "</CreatedState>",
        declaration + "\n<CreatedState>\n  " + param + "\n</CreatedState>\n",
        declaration + "<CreatedState/>",
        declaration + "<CreatedState><PARAM value='0.5' id='gain'></PARAM></CreatedState>",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"a/>b\"/></CreatedState>",
        // What a later version may add: attributes, elements and their content, four levels deep.
        declaration + "<CreatedState a=\"1\">" + param + "<HELD version=\"7\"><b><c/></b></HELD></CreatedState>",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"0.5\" unit=\"%\"><x/></PARAM></CreatedState>",
    };

    for (const auto& text : accepted)
        EXPECT_TRUE (accepts (text)) << text;
}

TEST (SavedStateReader, RefusesEverythingElseBeforeParsing)
{
    // Among these are elements five levels deep, one more than is accepted, then DOCTYPE, CDATA,
    // processing instructions and entities. Others have stray characters after the root, text
    // between elements, an unclosed quote, or a PARAM with an empty id or no value. The last has
    // its tags in balance but closes before it opens, so counting them is not enough.
    const std::string refused[] = {
        "",
        declaration,
        declaration + "<CreatedState>" + param,
        declaration + "<CreatedState><a><b><c><d/></c></b></a></CreatedState>",
        declaration + "<!DOCTYPE CreatedState><CreatedState/>",
        declaration + "<CreatedState><![CDATA[x]]></CreatedState>",
        declaration + "<CreatedState><?pi?></CreatedState>",
        "<?xml version=\"1.0\"",
        declaration + "<CreatedState><PARAM id=\"g&amp;\" value=\"0.5\"/></CreatedState>",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"0.5\"/></CreatedState>>",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"0.5\"/></CreatedState\xc3\xa9>",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"0.5\"/></CreatedState>\x01",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"<\"/></CreatedState>",
        declaration + "<CreatedState><PARAM id=\"gain\" value=\"0.5/></CreatedState>",
        declaration + "<CreatedState>x" + param + "</CreatedState>",
        declaration + "<CreatedState><PARAM id=\"\" value=\"0.5\"/></CreatedState>",
        declaration + "<CreatedState><PARAM id=\"gain\"/></CreatedState>",
        declaration + "<OtherState>" + param + "</OtherState>",
        declaration + "</CreatedState><CreatedState>",
    };

    for (const auto& text : refused)
        EXPECT_FALSE (accepts (text)) << text;

    // This text is accepted when whole, so the refusal comes from the size alone. A null pointer
    // must be refused before anything is read, even when a size comes with it.
    const auto block = blockOf (declaration + "<CreatedState/>");
    EXPECT_EQ (SavedState::parse (block.getData(), static_cast<int> (block.getSize()) - 1, "CreatedState"), nullptr);
    EXPECT_EQ (SavedState::parse (nullptr, 100, "CreatedState"), nullptr);
}

TEST (SavedStateReader, ReadsValuesThatAreWholeFiniteNumbers)
{
    // The results are compared exactly. The long decimal is 0.24f written out to more digits, and
    // it must read back as the same float. A number too small for a float, 1e-50, counts as 0.
    const std::pair<const char*, float> numbers[] = {
        { "0", 0.0f },
        { "-12.0", -12.0f },
        { "0.239999994635582", 0.24f },
        { "+.5", 0.5f },
        { "5.", 5.0f },
        { "1e-3", 0.001f },
        { "2.5E+1", 25.0f },
        { "1e-50", 0.0f },
    };

    for (const auto& [text, value] : numbers)
    {
        const auto read = SavedState::readValue (text);
        ASSERT_TRUE (read.has_value()) << text;
        EXPECT_EQ (*read, value) << text;
    }

    // The whole text must be the number, so spaces, trailing letters, hexadecimal and a decimal
    // comma are refused. Unlike 1e-50 above, 1e39 is refused, since it exceeds the largest float,
    // about 3.4e38, and would become infinite.
    for (const char* text : { "", "abc", "nan", "inf", "-inf", "1e39", "-1e39", "0.5x", " 0.5", "0.5 ", "1e", ".", "-", "0x10", "1,5" })
        EXPECT_FALSE (SavedState::readValue (text).has_value()) << text;
}
} // namespace
