#include "plugin/SavedState.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// copyXmlToBinary's block: "VC2!", the text length, the text and a terminating zero.
constexpr std::uint32_t xmlBlockMagic = 0x21324356;
constexpr int xmlBlockHeaderSize = 8;
constexpr int xmlBlockTerminatorSize = 1;

// The root, its children and two levels below them, which leaves a later version room for
// elements of its own while the reader's recursion stays shallow.
constexpr int maxNestingDepth = 4;

constexpr const char* xmlDeclarationStart = "<?xml ";
constexpr const char* xmlDeclarationEnd = "?>";

std::uint32_t littleEndianWord (const unsigned char* bytes)
{
    return std::uint32_t (bytes[0]) | std::uint32_t (bytes[1]) << 8 | std::uint32_t (bytes[2]) << 16
           | std::uint32_t (bytes[3]) << 24;
}

bool isPlainTextByte (unsigned char byte)
{
    return (byte >= 0x20 && byte < 0x7f) || byte == '\t' || byte == '\n' || byte == '\r';
}

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** Skips a run of digits and tells how many there were. */
int skipDigits (juce::String::CharPointerType& p)
{
    int count = 0;

    for (; isDigit (*p); ++p)
        ++count;

    return count;
}
} // namespace

std::unique_ptr<juce::XmlElement> SavedState::parse (const void* data, int sizeInBytes, const juce::String& rootTag)
{
    if (data == nullptr || sizeInBytes <= xmlBlockHeaderSize + xmlBlockTerminatorSize || sizeInBytes > maxSizeInBytes)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto textLength = sizeInBytes - xmlBlockHeaderSize - xmlBlockTerminatorSize;

    if (littleEndianWord (bytes) != xmlBlockMagic
        || littleEndianWord (bytes + 4) != static_cast<std::uint32_t> (textLength)
        || bytes[sizeInBytes - 1] != 0)
        return {};

    const auto* text = reinterpret_cast<const char*> (bytes + xmlBlockHeaderSize);

    if (! isSafeToParse (text, textLength))
        return {};

    auto root = juce::parseXML (juce::String::fromUTF8 (text, textLength));

    if (root == nullptr || ! hasStateShape (*root, rootTag))
        return {};

    return root;
}

bool SavedState::isSafeToParse (const char* text, int length)
{
    for (int i = 0; i < length; ++i)
        if (! isPlainTextByte (static_cast<unsigned char> (text[i])) || text[i] == '&')
            return false;

    int i = 0;
    const auto declarationStartLength = static_cast<int> (std::strlen (xmlDeclarationStart));

    if (length >= declarationStartLength && std::memcmp (text, xmlDeclarationStart, static_cast<size_t> (declarationStartLength)) == 0)
    {
        // The text is checked to hold no zero byte and ends at the block's terminator.
        const auto* end = std::strstr (text, xmlDeclarationEnd);

        if (end == nullptr)
            return false;

        i = static_cast<int> (end - text) + static_cast<int> (std::strlen (xmlDeclarationEnd));
    }

    // Tags are followed through their quoted attribute values, so that the nesting counted here
    // is the nesting the reader will see.
    int depth = 0;
    bool inTag = false;
    char quote = 0;

    for (; i < length; ++i)
    {
        const char c = text[i];

        if (quote != 0)
        {
            if (c == '<')
                return false;

            if (c == quote)
                quote = 0;
        }
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return false;
            else if (c == '>')
            {
                inTag = false;

                if (text[i - 1] == '/')
                    --depth;
            }
        }
        else if (c == '<')
        {
            if (i + 1 >= length)
                return false;

            const char next = text[i + 1];

            if (next == '!' || next == '?')
                return false;

            depth += next == '/' ? -1 : 1;

            if (depth < 0 || depth > maxNestingDepth)
                return false;

            inTag = true;
        }
        else if (c == '>')
        {
            return false;
        }
    }

    return depth == 0 && ! inTag && quote == 0;
}

bool SavedState::hasStateShape (const juce::XmlElement& root, const juce::String& rootTag)
{
    if (! root.hasTagName (rootTag))
        return false;

    for (auto* child : root.getChildIterator())
        if (child->isTextElement())
            return false;

    juce::StringArray ids;

    for (auto* param : root.getChildWithTagNameIterator ("PARAM"))
    {
        if (! param->hasAttribute ("id") || ! param->hasAttribute ("value"))
            return false;

        const auto id = param->getStringAttribute ("id");

        if (id.isEmpty() || ids.contains (id))
            return false;

        ids.add (id);
    }

    return true;
}

std::optional<float> SavedState::readValue (const juce::String& text)
{
    auto p = text.getCharPointer();

    if (*p == '-' || *p == '+')
        ++p;

    auto digits = skipDigits (p);

    if (*p == '.')
    {
        ++p;
        digits += skipDigits (p);
    }

    if (digits == 0)
        return {};

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        if (skipDigits (p) == 0)
            return {};
    }

    if (! p.isEmpty())
        return {};

    // The same conversion as a value tree's text property read as a float.
    const auto value = static_cast<float> (text.getDoubleValue());

    if (! std::isfinite (value))
        return {};

    return value;
}
