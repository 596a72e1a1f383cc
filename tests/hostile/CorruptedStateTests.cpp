// Saved states as a corrupted or hostile project hands them to the plug-in, through
// IComponent::setState, with and without the private data that JUCE's VST3 client appends.
#include "LoadedPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
using Bytes = std::vector<char>;

constexpr const char* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* privateDataMarker = "JUCEPrivateData";

void appendLittleEndian (Bytes& bytes, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
}

Bytes operator+ (Bytes bytes, const std::string& text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());
    return bytes;
}

std::string repeated (const std::string& text, int count)
{
    std::string result;

    for (int i = 0; i < count; ++i)
        result += text;

    return result;
}

// copyXmlToBinary's block around a text: "VC2!", the text's length, the text, a zero.
Bytes xmlBlock (const std::string& text)
{
    Bytes bytes { 'V', 'C', '2', '!' };
    appendLittleEndian (bytes, text.size(), 4);
    bytes = bytes + text;
    bytes.push_back (0);
    return bytes;
}

// What JUCE's VST3 client appends behind the plug-in's own state.
Bytes withPrivateData (Bytes state, const Bytes& privateData)
{
    appendLittleEndian (state, 0, 8);
    state.insert (state.end(), privateData.begin(), privateData.end());
    appendLittleEndian (state, privateData.size(), 8);
    return state + privateDataMarker;
}

// A value tree "JUCEPrivateData" as ValueTree::writeToStream lays it out, claiming a number of
// properties and holding only the bypass.
Bytes privateDataClaiming (std::uint32_t propertyCount)
{
    Bytes bytes = Bytes {} + privateDataMarker;
    bytes.push_back (0);
    bytes.push_back (4);
    appendLittleEndian (bytes, propertyCount, 4);
    bytes = bytes + "Bypass";
    bytes.push_back (0);

    // A var of one byte, boolean true; then no children.
    bytes.insert (bytes.end(), { 1, 1, 2, 0 });
    return bytes;
}

std::string paramsText (const char* freeze, const char* shift, const char* blur, const char* gain)
{
    const auto param = [] (const char* id, const char* value) {
        return std::string ("<PARAM id=\"") + id + "\" value=\"" + value + "\"/>";
    };
    return std::string (declaration) + "<CreatedState>" + param ("freeze", freeze) + param ("shift", shift)
           + param ("blur", blur) + param ("gain", gain) + "</CreatedState>";
}

// The plug-in with settings of its own, so that a restore that goes through shows.
struct Configured : LoadedPlugin
{
    Configured()
    {
        plugin.applySettings ({ { "Freeze", 1.0 }, { "Shift", 0.25 }, { "Blur", 0.5 }, { "Mix", 0.8 }, { "Bypass", 1.0 } });
    }
};

Bytes realStateWithPrivateSize (std::uint64_t size)
{
    auto state = Configured().plugin.state();
    const auto sizeField = state.size() - std::strlen (privateDataMarker) - 8;

    for (int i = 0; i < 8; ++i)
        state[sizeField + static_cast<std::size_t> (i)] = static_cast<char> ((size >> (8 * i)) & 0xff);

    return state;
}

Bytes nested (int depth, const std::string& inside)
{
    return xmlBlock (std::string (declaration) + "<CreatedState>" + inside + repeated ("<a>", depth) + repeated ("</a>", depth)
                     + "</CreatedState>");
}

// A block whose length field is given as it is, without a terminator.
Bytes unterminated (std::uint32_t length, const std::string& text)
{
    Bytes bytes { 'V', 'C', '2', '!' };
    appendLittleEndian (bytes, length, 4);
    return bytes + text;
}

Bytes inRoot (const std::string& inside)
{
    return xmlBlock (std::string (declaration) + "<CreatedState>" + inside + "</CreatedState>");
}

struct HostileState
{
    const char* what;
    Bytes (*bytes)();
};

// Names the case in test output instead of dumping its bytes.
void PrintTo (const HostileState& value, std::ostream* out)
{
    *out << value.what;
}

class HostileStates : public testing::TestWithParam<HostileState>
{
};

// Anything that is not a well-formed state of the plug-in is refused whole, and the host told
// so: every parameter, and the bypass, stay as they were.
TEST_P (HostileStates, AreRefusedWithEverythingUnchanged)
{
    Configured loaded;
    const auto before = loaded.plugin.state();
    EXPECT_EQ (loaded.setState (GetParam().bytes()), Steinberg::kResultFalse);
    EXPECT_EQ (loaded.plugin.state(), before);
}

INSTANTIATE_TEST_SUITE_P (
    HostileHost, HostileStates,
    testing::Values (
        HostileState { "Nested30000Deep", [] { return withPrivateData (nested (30000, ""), privateDataClaiming (1)); } },
        HostileState { "Nested20000DeepAroundAValue", [] { return nested (20000, "<PARAM id=\"gain\" value=\"0.1\"/>"); } },
        HostileState { "SelfReferentialEntity",
                       [] {
                           return xmlBlock ("<?xml version=\"1.0\"?><!DOCTYPE CreatedState [<!ENTITY a \"&a;&a;\">]>"
                                            "<CreatedState><PARAM id=\"gain\" value=\"&a;\"/></CreatedState>");
                       } },
        // clang-format off
        HostileState { "ProcessingInstructions", [] { return xmlBlock ("<?" "?><e><?" "?>t"); } },
        // clang-format on
        HostileState { "EndsInsideAUtf8Sequence", [] { return unterminated (6, "<e>ab\xf0"); } },
        HostileState { "EndsInsideACharacterReference", [] { return unterminated (7, "<e>a&#X"); } },
        HostileState { "Utf8CutShortInsideAValue", [] { return xmlBlock (paramsText ("0", "-3", "0.1", "0.2\xe2\x82")); } },
        HostileState { "AByteAfterThePrivateDataMarker", [] { return Configured().plugin.state() + "\xf0"; } },
        HostileState { "PrivateDataSizeOf16MiB", [] { return realStateWithPrivateSize (16u << 20); } },
        HostileState { "PrivateDataSizeLargerThanTheState", [] { return realStateWithPrivateSize (300); } },
        HostileState { "PrivateDataSizeWrappingRound", [] { return realStateWithPrivateSize (~std::uint64_t { 0 }); } },
        HostileState { "ARootThatIsNotOurs",
                       [] { return xmlBlock (std::string (declaration) + "<Other><PARAM id=\"gain\" value=\"0.1\"/></Other>"); } },
        HostileState { "TextInsideTheRoot", [] { return inRoot ("x<PARAM id=\"gain\" value=\"0.1\"/>"); } },
        HostileState { "NestedFiveDeep", [] { return nested (4, "<PARAM id=\"gain\" value=\"0.1\"/>"); } },
        HostileState { "AParameterTwice",
                       [] { return inRoot ("<PARAM id=\"gain\" value=\"0.1\"/><PARAM id=\"gain\" value=\"0.2\"/>"); } },
        HostileState { "AComment", [] { return inRoot ("<!-- x --><PARAM id=\"gain\" value=\"0.1\"/>"); } },
        HostileState { "ATextLengthThatDisagrees",
                       [] {
                           const auto valid = xmlBlock (paramsText ("0", "-3", "0.1", "0.2"));
                           return Bytes (valid.begin(), valid.end() - 1);
                       } },
        HostileState { "NotOurMagic",
                       [] {
                           auto bytes = xmlBlock (paramsText ("0", "-3", "0.1", "0.2"));
                           bytes[0] = 'W';
                           return withPrivateData (bytes, privateDataClaiming (1));
                       } },
        HostileState { "ATextLengthOneTooLong",
                       [] {
                           auto bytes = xmlBlock (paramsText ("0", "-3", "0.1", "0.2"));
                           ++bytes[4];
                           return withPrivateData (bytes, privateDataClaiming (1));
                       } },
        HostileState { "NotXml", [] { return withPrivateData (xmlBlock ("CreatedState gain=0.1"), privateDataClaiming (1)); } },
        HostileState { "BeyondTheSizeBound",
                       [] { return xmlBlock (paramsText ("0", "-3", "0.1", "0.2") + std::string (41000, ' ')); } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.what); });

// A saved state restores exactly, with the bypass in JUCE's private data, and so does one
// written without private data.
TEST (HostileHost, RestoresRealStatesExactly)
{
    const auto saved = Configured().plugin.state();

    LoadedPlugin restored;
    EXPECT_EQ (restored.setState (saved), Steinberg::kResultTrue);
    EXPECT_EQ (restored.plugin.state(), saved);
    EXPECT_EQ (restored.normalisedValue ("Bypass"), 1.0);

    LoadedPlugin withoutPrivateData;
    withoutPrivateData.setState (xmlBlock (paramsText ("1", "6.0", "0.5", "0.75")));
    EXPECT_EQ (withoutPrivateData.normalisedValue ("Freeze"), 1.0);
    EXPECT_FLOAT_EQ (static_cast<float> (withoutPrivateData.normalisedValue ("Shift")), 0.75f);
    EXPECT_FLOAT_EQ (static_cast<float> (withoutPrivateData.normalisedValue ("Blur")), 0.5f);
    EXPECT_FLOAT_EQ (static_cast<float> (withoutPrivateData.normalisedValue ("Mix")), 0.75f);
}

// Private data that claims 2^31 - 1 properties is read up to its end; the state in front of it
// restores.
TEST (HostileHost, PrivateDataWithACorruptedCountStillRestoresTheState)
{
    LoadedPlugin loaded;
    loaded.setState (withPrivateData (xmlBlock (paramsText ("1", "6.0", "0.5", "0.75")), privateDataClaiming (0x7fffffff)));
    EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Mix")), 0.75f);
    EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Shift")), 0.75f);
}

// A later version's state restores the parameters this one knows: whatever it adds, elements
// with their content and attributes, is passed over.
TEST (HostileHost, StatesOfALaterVersionRestoreTheirParameters)
{
    const auto later = [] (const std::string& element, const std::string& attribute) {
        return std::string (declaration) + "<CreatedState format=\"3\"><PARAM id=\"freeze\" value=\"0\"/>" + element
               + "<PARAM id=\"shift\" value=\"6.0\" " + attribute + "/><PARAM id=\"blur\" value=\"0.25\"/>"
               + "<PARAM id=\"gain\" value=\"0.1\"/></CreatedState>";
    };
    const std::string states[] = {
        later ("<P id=\"gain\" value=\"0.9\"/>", ""),
        later ("<HELD version=\"2\" data=\"AAAA\"/>", ""),
        later ("", "unit=\"st\""),
        later ("<Automation lane=\"1\"><Point at=\"0\"><Curve/></Point></Automation>", ""),
    };

    for (const auto& state : states)
    {
        SCOPED_TRACE (state);
        Configured loaded;
        loaded.setState (xmlBlock (state));
        EXPECT_EQ (loaded.normalisedValue ("Freeze"), 0.0);
        EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Shift")), 0.75f);
        EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Blur")), 0.25f);
        EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Mix")), 0.1f);
    }
}

// A value that does not read as a finite number inside its range leaves its parameter as it
// was; the others restore.
TEST (HostileHost, AValueThatIsNotANumberInRangeKeepsItsParameter)
{
    const struct
    {
        const char* gain;
    } values[] = { { "abc" }, { "" }, { "1e39" }, { "nan" }, { "inf" }, { "-inf" }, { "1.5" }, { "-0.5" }, { "0.5x" }, { "0x1p-1" } };

    for (const auto& value : values)
    {
        SCOPED_TRACE (value.gain);
        Configured loaded;
        loaded.setState (xmlBlock (paramsText ("0", "6.0", "0.25", value.gain)));
        EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Mix")), 0.8f);
        EXPECT_EQ (loaded.normalisedValue ("Freeze"), 0.0);
        EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Shift")), 0.75f);
        EXPECT_FLOAT_EQ (static_cast<float> (loaded.normalisedValue ("Blur")), 0.25f);
    }
}
} // namespace
